// What the debugger's address fields accept: a hexadecimal address ("8000",
// "0x8000", "8000h"), a label ("Start", case-sensitive), a label with an
// offset ("Sprite+2", "Table-1", the offset hexadecimal as well), or a source
// line ("game.asm:12") of the program's debug information.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The address, or nothing with the reason in `error` (in the user's words).
std::optional<uint16_t> ResolveDebugAddress(std::string_view text, std::string& error);

// An address as the debugger shows it: "Start+2 (8002)" where a label is at
// or shortly before it, else "8002".
std::string DebugAddressText(uint16_t address);
// The nearest label at or below `address` within `reach` bytes, with the offset.
struct DebugLabelPlace {
  std::string Name;
  uint16_t Offset = 0;
};
std::optional<DebugLabelPlace> DebugLabelBefore(uint16_t address, uint16_t reach = 0x100);
