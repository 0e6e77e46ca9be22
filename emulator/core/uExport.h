// Marks a function as part of the library's exported interface. Everything
// else is built hidden, so a host sees exactly the functions marked so.
#pragma once

#define VOKEMU_EXPORT __attribute__((visibility("default")))
