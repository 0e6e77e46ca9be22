// The Windows-1251 conversions live in the core (the host boundary converts
// messages with them); the input layer's users reach them here as before.
#pragma once

#include "core/uCodePage1251.h"
