/*
 * Turns bytes into base64 text and back. EncodeBase64 cuts the input into groups of three bytes,
 * each giving four characters; DecodeBase64 gathers six bits a character and puts out three bytes
 * for every four. Both go by the same order of characters, so Alphabet and Digit must change
 * together.
 */
#include "uBase64.h"

namespace {
const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string EncodeBase64(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    // Missing bytes count as zero: the single byte 0x4D gives n = 0x4D0000, digits 19 and 16, and
    // so "TQ==".
    const uint32_t n = static_cast<uint32_t>(data[i]) << 16 |
                       (i + 1 < size ? static_cast<uint32_t>(data[i + 1]) << 8 : 0) |
                       (i + 2 < size ? data[i + 2] : 0);
    out += Alphabet[n >> 18 & 63];
    out += Alphabet[n >> 12 & 63];
    out += i + 1 < size ? Alphabet[n >> 6 & 63] : '=';
    out += i + 2 < size ? Alphabet[n & 63] : '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int digits = 0;   // of the group being read
  int padding = 0;  // '=' seen: only more '=' and blanks may follow
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
    if (c == '=') {
      // Padding completes a group of two or three digits.
      if (digits + padding < 2) return std::nullopt;
      if (++padding + digits > 4) return std::nullopt;
      continue;
    }
    const int d = Digit(c);
    if (d < 0 || padding > 0) return std::nullopt;
    acc = acc << 6 | static_cast<uint32_t>(d);
    if (++digits == 4) {
      out.push_back(static_cast<uint8_t>(acc >> 16));
      out.push_back(static_cast<uint8_t>(acc >> 8));
      out.push_back(static_cast<uint8_t>(acc));
      acc = 0;
      digits = 0;
    }
  }
  // Text without padding passes, but padding once begun must fill the group: "TQ" and "TQ=="
  // decode, "TQ=" does not.
  if (padding > 0 && digits + padding != 4) return std::nullopt;
  if (digits == 1) return std::nullopt;  // six bits make no byte
  // Twelve bits hold one byte and four spare bits: "TQ" leaves 0x4D0, shifted down to 0x4D.
  if (digits == 2) out.push_back(static_cast<uint8_t>(acc >> 4));
  if (digits == 3) {
    out.push_back(static_cast<uint8_t>(acc >> 10));
    out.push_back(static_cast<uint8_t>(acc >> 2));
  }
  return out;
}
