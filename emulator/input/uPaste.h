// Types a Windows-1251 text into the running ROM as key presses.
#pragma once

#include <cstdint>
#include <string>

extern uint8_t PasteMode;
void PasteText(const std::string& text1251, uint8_t mode);
