// BSAVE and BLOAD through a folder instead of tape.
#pragma once

#include <cstdint>
#include <string>

void InterceptBsave();
void InterceptBload();
std::string BloadBsaveFileName(const uint8_t name[6]);

// Installs the tape interception and the TTY log into the processor traps.
void InstallFileTraps();
