// Moved below the devices (emulator/io/), which read and write host files too;
// this name stays for code that still includes it here.
#pragma once

#include "io/uWavFile.h"
