/*
 * Converts text between Windows-1251 and UTF-8 by way of single Unicode characters. Bytes below
 * 0x80 are the same in both, so one table for the upper half serves both directions: indexed by
 * byte one way, searched the other. A strict UTF-8 decoder sits under both the conversion to 1251
 * and the validity test, and the text file conversion uses that test to choose its path. Nothing
 * here keeps state between calls.
 */
#include "uCodePage1251.h"

namespace {

// Indexed by byte minus 0x80. The reverse lookup relies on the order: entries from 0x40 on run
// without a gap from U+0410 to U+044F.
const char16_t HighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Length of the well-formed UTF-8 sequence at s[i] and its character; 0 when
// the bytes there are not one.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& codePoint) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = byte(i);
  size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, so a sequence cut off by the end of the text is never read past it.
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
  }
  // Refuses overlong forms the lead byte lets through: E0 80 80 decodes to 0, below 0x800. F4 90
  // 80 80 gives 0x110000, above the last character.
  if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

// Three bytes are the longest form needed, as every table entry is below 0x10000: 0x20AC becomes
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char16_t UnicodeFromCp1251(uint8_t byte) { return byte < 0x80 ? byte : HighHalf[byte - 0x80]; }

int Cp1251FromUnicode(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  // U+0416 gives 0xC0 + 6 = 0xC6.
  if (codePoint >= 0x0410 && codePoint <= 0x044F) return 0xC0 + static_cast<int>(codePoint - 0x0410);
  // Only the first 64 entries need a search; 0x20AC is found at index 8 and gives 0x88.
  for (int i = 0; i < 0x40; ++i)
    if (HighHalf[i] == codePoint) return 0x80 + i;
  return -1;
}

std::string Cp1251FromUtf8(std::string_view utf8, char unmappable) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, i, codePoint);
    if (length == 0) {
      // Steps one byte only, so a well-formed sequence right after a stray byte is still decoded.
      out += utf8[i++];
      continue;
    }
    i += length;
    const int b = Cp1251FromUnicode(codePoint);
    if (b >= 0)
      out += static_cast<char>(b);
    else if (unmappable != 0)
      out += unmappable;
  }
  return out;
}

std::string Utf8FromCp1251(std::string_view text1251) {
  std::string out;
  out.reserve(text1251.size() * 2);
  for (char c : text1251) AppendUtf8(out, UnicodeFromCp1251(static_cast<uint8_t>(c)));
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    char32_t codePoint;
    const size_t length = DecodeUtf8(bytes, i, codePoint);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string TextFileTo1251(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return Cp1251FromUtf8(bytes.substr(3), 0);
  bool ascii = true;
  for (char c : bytes) ascii = ascii && static_cast<uint8_t>(c) < 0x80;
  // The whole text must be well-formed: a single bad byte returns all of it unchanged.
  if (ascii || !IsValidUtf8(bytes)) return std::string(bytes);
  return Cp1251FromUtf8(bytes, 0);
}
