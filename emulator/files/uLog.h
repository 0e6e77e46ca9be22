// The TTY log: what the ROM prints, converted to Windows-1251, appended to Log/TTY.log.
#pragma once

#include <cstdint>
#include <string>

extern bool TtyLogEnabled;
extern std::string TtyLogPath;

void TtyLogInit();
void TtyLogChar(uint8_t c);
void TtyLogFlush();
