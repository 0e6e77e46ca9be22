/*
 * Converts text one character at a time between 1251 bytes and QString through the shared table,
 * keeping no state.
 */
#include "uCp1251.h"

QString FromCp1251(const std::string& text1251) {
  QString out;
  out.reserve(static_cast<qsizetype>(text1251.size()));
  for (unsigned char c : text1251) out.append(QChar(UnicodeFromCp1251(c)));
  return out;
}

std::string ToCp1251(const QString& text, char unmappable) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar ch : text) {
    // A negative result means 1251 has no byte for it; zero is a valid byte.
    const int b = Cp1251FromUnicode(ch.unicode());
    if (b >= 0) {
      out.push_back(static_cast<char>(b));
    } else if (unmappable != 0 && !ch.isLowSurrogate()) {
      out.push_back(unmappable);  // a surrogate pair is one character
    }
  }
  return out;
}
