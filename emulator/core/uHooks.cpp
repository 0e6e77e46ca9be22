#include "uHooks.h"

CoreHookTable CoreHooks;
