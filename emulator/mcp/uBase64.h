// Base64 (RFC 4648, the standard alphabet with padding): how the protocol
// carries bytes in JSON (a screenshot, a machine state, memory).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string EncodeBase64(const uint8_t* data, size_t size);
inline std::string EncodeBase64(const std::string& bytes) {
  return EncodeBase64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The bytes, or nothing when the text is not base64 (a character outside the
// alphabet, padding in the middle, a length that no encoding has). Line
// breaks and spaces between groups are allowed, as MIME writes them.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);
