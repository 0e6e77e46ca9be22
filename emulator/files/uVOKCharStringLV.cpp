#include "uVOKCharStringLV.h"

#include <cstring>

namespace {

uint8_t U(char c) { return static_cast<uint8_t>(c); }

// DownCase_ looks a character up in the upper table and takes the lower table's
// byte at the first position where it stands.
constexpr uint8_t DownCaseUpper[64] = {
    0x5F, 0x60, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E,
    0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xC0, 0xC1, 0xC2, 0xC3,
    0x5F, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2,
    0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xAF, 0x49, 0xAA};
constexpr uint8_t DownCaseLower[64] = {
    0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E,
    0x6F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xE0, 0xE1, 0xE2, 0xE3,
    0x5F, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2,
    0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0xBF, 0x69, 0xBA};

bool SameText(const char* a, const char* b, size_t n, bool foldCase) {
  if (!foldCase) return std::memcmp(a, b, n) == 0;
  for (size_t i = 0; i < n; ++i)
    if (UpCase_(a[i]) != UpCase_(b[i])) return false;
  return true;
}

// Characters that a repeated replacement may insert before a single pass is
// taken instead: some old and new parts make the repetition grow without bound.
constexpr size_t InsertBudget = size_t(1) << 28;

// Replacing the leftmost occurrence again and again until nothing changes, in
// one left-to-right scan: the part already scanned never holds an occurrence,
// so the leftmost one always ends at the newest character, and the inserted
// text is scanned again as the repeated search would see it.
bool RewriteRepeatedly(const std::string& part, const std::string& insert, const std::string& s,
                       bool foldCase, std::string& out) {
  const size_t m = part.size();
  out.clear();
  std::string pending(s.rbegin(), s.rend());  // still to scan, last character first
  size_t inserted = 0;
  while (!pending.empty()) {
    out.push_back(pending.back());
    pending.pop_back();
    if (out.size() >= m && SameText(out.data() + out.size() - m, part.data(), m, foldCase)) {
      out.resize(out.size() - m);
      inserted += insert.size();
      if (inserted > InsertBudget) return false;
      pending.append(insert.rbegin(), insert.rend());
    }
  }
  return true;
}

// Every occurrence replaced once, left to right, inserted text not searched.
std::string ReplaceSinglePass(const std::string& oldPart, const std::string& newPart,
                              const std::string& s) {
  std::string out;
  size_t from = 0;
  for (size_t at; (at = s.find(oldPart, from)) != std::string::npos; from = at + oldPart.size())
    out.append(s, from, at - from).append(newPart);
  return out.append(s, from, std::string::npos);
}

size_t FindPart(const std::string& part, const std::string& s, bool exactCase) {
  if (exactCase) return s.find(part);
  return StrUpCase(s).find(StrUpCase(part));
}

// How many fillers bring s to at least `length` characters.
size_t FillerCount(const std::string& filler, const std::string& s, uint32_t length) {
  if (filler.empty() || s.size() >= length) return 0;
  return (length - s.size() + filler.size() - 1) / filler.size();
}

}  // namespace

char UpCase_(char c) {
  const uint8_t u = U(c);
  if ((u >= 0x61 && u <= 0x7A) || u >= 0xE0) return static_cast<char>(u - 0x20);
  switch (u) {
    case 0xB8: return static_cast<char>(0xA8);  // ё
    case 0xB3: return static_cast<char>(0xB2);  // і
    case 0xBA: return static_cast<char>(0xAA);  // є
    case 0xBF: return static_cast<char>(0xAF);  // ї
    default: return c;
  }
}

char DownCase_(char c) {
  for (int i = 0; i < 64; ++i)
    if (DownCaseUpper[i] == U(c)) return static_cast<char>(DownCaseLower[i]);
  return c;
}

std::string StrUpCase(const std::string& s) {
  std::string r(s);
  for (char& c : r) c = UpCase_(c);
  return r;
}

std::string StrDownCase(const std::string& s) {
  std::string r(s);
  for (char& c : r) c = DownCase_(c);
  return r;
}

std::string StrFirstUpCase(const std::string& s) {
  std::string r = StrDownCase(s);
  // Only a Latin first letter is raised.
  if (!r.empty() && r[0] >= 'a' && r[0] <= 'z') r[0] = static_cast<char>(r[0] - 0x20);
  return r;
}

std::string StrDelRemark(const std::string& marker, const std::string& s) {
  if (marker.empty()) return s;
  const size_t at = s.find(marker);
  return at == std::string::npos ? s : s.substr(0, at);
}

std::string StrDelBeginSpace(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string StrDelEndSpace(const std::string& s) {
  const size_t last = s.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

std::string StrDelSpace(const std::string& s) { return StrDelEndSpace(StrDelBeginSpace(s)); }

std::string StrDelALLSpace(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

std::string StrDELStr(const std::string& part, const std::string& s, uint8_t exactCase) {
  if (part.empty()) return s;
  const size_t at = FindPart(part, s, exactCase != 0);
  if (at == std::string::npos) return s;
  std::string r(s);
  return r.erase(at, part.size());
}

std::string StrDElALLStr(const std::string& part, const std::string& s, uint8_t exactCase) {
  if (part.empty()) return s;
  std::string r;
  RewriteRepeatedly(part, std::string(), s, exactCase == 0, r);  // inserts nothing
  return r;
}

std::string StrReplace(const std::string& oldPart, const std::string& newPart, const std::string& s) {
  if (oldPart.empty()) return s;
  const size_t at = s.find(oldPart);
  if (at == std::string::npos) return s;
  std::string r(s);
  return r.replace(at, oldPart.size(), newPart);
}

std::string StrReplaceALL(const std::string& oldPart, const std::string& newPart,
                          const std::string& s) {
  if (oldPart.empty() || oldPart == newPart) return s;
  // A new part that holds the old one would be replaced without end.
  if (newPart.find(oldPart) != std::string::npos) return ReplaceSinglePass(oldPart, newPart, s);
  std::string r;
  if (RewriteRepeatedly(oldPart, newPart, s, false, r)) return r;
  return ReplaceSinglePass(oldPart, newPart, s);
}

std::string EnlargeStrInEnd(const std::string& filler, const std::string& s, uint32_t length) {
  std::string r(s);
  for (size_t n = FillerCount(filler, s, length); n > 0; --n) r += filler;
  return r;
}

std::string EnlargeStrInBegin(const std::string& filler, const std::string& s, uint32_t length) {
  std::string r;
  for (size_t n = FillerCount(filler, s, length); n > 0; --n) r += filler;
  return r + s;
}

std::string StrToCener(const std::string& s, uint32_t width) {
  if (width <= s.size()) return s;
  return std::string((width - s.size()) / 2, ' ') + s;
}

std::string AnsiToAsc(const std::string& s) {
  std::string r(s);
  for (char& c : r) {
    const uint8_t u = U(c);
    if (u >= 0xC0 && u <= 0xEF) c = static_cast<char>(u - 0x40);
    else if (u >= 0xF0) c = static_cast<char>(u - 0x10);
    else if (u == 0xA8) c = static_cast<char>(0xF0);
    else if (u == 0xB8) c = static_cast<char>(0xF1);
  }
  return r;
}
