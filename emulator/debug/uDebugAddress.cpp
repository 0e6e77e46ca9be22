/*
 * Turns what a user types into a 16-bit address, and an address back into text with the nearest
 * label. Input is tried in a fixed order, source line, then label, then hexadecimal number, then
 * label with offset, and the first reading that fits wins. The way back searches the symbol list
 * by address, which needs that list sorted in ascending address order.
 */
#include "uDebugAddress.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "uDebugLines.h"
#include "uDebugSymbols.h"

namespace {

// The result is a view into the caller's text, valid only as long as that text is.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::optional<uint32_t> Hex(std::string_view s) {
  s = Trim(s);
  // Only one of the two markers is removed, so "0x8000h" fails on its h. The size checks leave a
  // bare "0x" or "h" whole, and the digit test then rejects it.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  else if (s.size() > 1 && (s.back() == 'h' || s.back() == 'H')) s.remove_suffix(1);
  // Four digits at most keep the value within 16 bits; leading zeros count, so "08000" is refused.
  if (s.empty() || s.size() > 4) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  return v;
}

// Built by appending: GCC 12 warns falsely on a chain of + with a literal first.
std::string Quoted(std::string_view s, const char* after = "") {
  std::string q(1, '"');
  q.append(s);
  q += '"';
  q += after;
  return q;
}

}  // namespace

// `error` is written only when nothing is returned; on success it keeps its earlier content.
std::optional<uint16_t> ResolveDebugAddress(std::string_view text, std::string& error) {
  text = Trim(text);
  if (text.empty()) {
    error = "no address given";
    return std::nullopt;
  }
  // file:line
  const size_t colon = text.rfind(':');
  // The last colon splits the text, so a path with a drive letter keeps its own colon in the file
  // part.
  if (colon != std::string_view::npos && colon > 0) {
    const std::string_view file = Trim(text.substr(0, colon)), number = Trim(text.substr(colon + 1));
    int line = 0;
    // Fewer than eight digits keep the line number well inside an int.
    bool digits = !number.empty() && number.size() < 8;
    for (char c : number) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    // Once a number follows the colon, the text is settled as a source line and every path below
    // returns. Otherwise it goes on to be tried as a label.
    if (digits) {
      for (char c : number) line = line * 10 + (c - '0');
      if (DebugLines.Ranges.empty()) {
        error = "no source lines are known: assemble the program with lvasm or load its debug information";
        return std::nullopt;
      }
      if (DebugLineFile(file) < 0) {
        error = Quoted(file, " is not a source of the program");
        return std::nullopt;
      }
      if (const auto a = DebugLineAddress(file, line)) return a;
      error = "line ";
      error += std::to_string(line);
      error += " of ";
      error.append(file);
      error += " holds no code";
      return std::nullopt;
    }
  }
  // A label wins over a hexadecimal reading ("Add" or "BEEF" may be labels).
  if (const DebugSymbol* s = FindDebugSymbol(text)) return s->Address;
  if (const auto v = Hex(text)) return static_cast<uint16_t>(*v);
  // label+offset, label-offset
  const size_t sign = text.find_last_of("+-");
  // The sign must follow a name, so "-5" is not taken as an offset. With several signs the last
  // one splits: "A-B+2" looks for the label "A-B".
  if (sign != std::string_view::npos && sign > 0) {
    const std::string_view name = Trim(text.substr(0, sign));
    const auto offset = Hex(text.substr(sign + 1));
    if (const DebugSymbol* s = FindDebugSymbol(name); s && offset) {
      // The sum is made in 32 bits and wraps around the address space: FFFF+2 gives 0001, and
      // 0000-1 gives FFFF.
      const int32_t a = text[sign] == '+' ? s->Address + static_cast<int32_t>(*offset) : s->Address - static_cast<int32_t>(*offset);
      return static_cast<uint16_t>(a & 0xFFFF);
    }
    // A bad offset after a known label falls through to the general message, since the name is not
    // what failed.
    if (offset && !FindDebugSymbol(name)) {
      error = Quoted(name, " is no label");
      return std::nullopt;
    }
  }
  error = Quoted(text, " is neither an address (0000 to FFFF), a label nor FILE:LINE");
  return std::nullopt;
}

std::optional<DebugLabelPlace> DebugLabelBefore(uint16_t address, uint16_t reach) {
  // Points to the first symbol above the address, so the candidates are the ones before it.
  const auto after = std::upper_bound(DebugSymbols.begin(), DebugSymbols.end(), address,
                                      [](uint16_t a, const DebugSymbol& s) { return a < s.Address; });
  // A ROM routine names its own first byte only: how far each one reaches is
  // not known, so DF6A is not called PRINT_CHAR+2.
  const bool ownLabel = after != DebugSymbols.begin() && (after - 1)->Address == address;
  if (!ownLabel) {
    if (const DebugSymbol* rom = DebugSymbolAt(address)) return DebugLabelPlace{rom->Name, 0};
  }
  if (after == DebugSymbols.begin()) return std::nullopt;
  // The first name of the highest address at or below.
  auto at = after - 1;
  while (at != DebugSymbols.begin() && (at - 1)->Address == at->Address) --at;
  const uint16_t offset = static_cast<uint16_t>(address - at->Address);
  // With the default reach of 100 hexadecimal, a label at 8000 still names 8100 but not 8101.
  if (offset > reach) return std::nullopt;
  return DebugLabelPlace{at->Name, offset};
}

std::string DebugAddressText(uint16_t address) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", address);
  const auto place = DebugLabelBefore(address);
  if (!place) return hex;
  char offset[8];
  std::snprintf(offset, sizeof offset, "+%X", place->Offset);
  std::string out = place->Name;
  // An offset of zero is left out, so a label's own address reads "Start (8000)".
  if (place->Offset) out += offset;
  out += " (";
  out += hex;
  out += ')';
  return out;
}
