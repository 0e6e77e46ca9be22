#include "uCp1251.h"

#include <cstdint>

namespace {
// Unicode of the bytes 0x80..0xFF; 0x98 is unassigned and keeps its C1 code.
const char16_t HighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

int ByteFor(char16_t u) {
  if (u < 0x80) return u;
  if (u >= 0x0410 && u <= 0x044F) return 0xC0 + (u - 0x0410);
  for (int i = 0; i < 0x40; ++i) {
    if (HighHalf[i] == u) return 0x80 + i;
  }
  return -1;
}
}  // namespace

QString FromCp1251(const std::string& text1251) {
  QString out;
  out.reserve(static_cast<qsizetype>(text1251.size()));
  for (unsigned char c : text1251) {
    out.append(c < 0x80 ? QChar(c) : QChar(HighHalf[c - 0x80]));
  }
  return out;
}

std::string ToCp1251(const QString& text, char unmappable) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar ch : text) {
    const int b = ByteFor(ch.unicode());
    if (b >= 0) {
      out.push_back(static_cast<char>(b));
    } else if (unmappable != 0 && !ch.isLowSurrogate()) {
      out.push_back(unmappable);  // a surrogate pair is one character
    }
  }
  return out;
}

bool IsValidUtf8(const std::string& bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    int follow;
    uint32_t minCode;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      follow = 1;
      minCode = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      follow = 2;
      minCode = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      follow = 3;
      minCode = 0x10000;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(follow) >= n) return false;
    uint32_t code = c & (0x3F >> follow);
    for (int k = 1; k <= follow; ++k) {
      const auto f = static_cast<uint8_t>(bytes[i + static_cast<size_t>(k)]);
      if ((f & 0xC0) != 0x80) return false;
      code = (code << 6) | (f & 0x3F);
    }
    if (code < minCode || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<size_t>(follow) + 1;
  }
  return true;
}

std::string TextFileTo1251(const std::string& bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    return ToCp1251(QString::fromUtf8(bytes.data() + 3, static_cast<qsizetype>(bytes.size() - 3)),
                    0);
  }
  bool ascii = true;
  for (unsigned char c : bytes) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii || !IsValidUtf8(bytes)) return bytes;
  return ToCp1251(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())), 0);
}
