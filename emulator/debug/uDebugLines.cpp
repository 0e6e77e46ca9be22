/*
 * Keeps the table that ties address ranges to source lines and answers lookups both ways. Setting
 * or clearing swaps the whole table and raises the generation. The way from address to range is a
 * binary search that relies on the sort done in SetDebugLines; the way from line to address scans
 * the ranges, since one line can own several.
 */
#include "uDebugLines.h"

#include <algorithm>

DebugLineMap DebugLines;
uint32_t DebugLinesGeneration = 0;

void SetDebugLines(DebugLineMap lines) {
  std::sort(lines.Ranges.begin(), lines.Ranges.end(),
            [](const DebugLineRange& a, const DebugLineRange& b) { return a.Address < b.Address; });
  DebugLines = std::move(lines);
  ++DebugLinesGeneration;
}

void ClearDebugLines() {
  DebugLines = {};
  ++DebugLinesGeneration;
}

const DebugLineRange* DebugLineAt(uint16_t address) {
  const auto& r = DebugLines.Ranges;
  // This finds the first range that starts past the address, so the one before it is the only
  // candidate. An address in a gap fails the length test below.
  auto after = std::upper_bound(r.begin(), r.end(), address,
                                [](uint16_t a, const DebugLineRange& x) { return a < x.Address; });
  if (after == r.begin()) return nullptr;
  const DebugLineRange& x = *(after - 1);
  // The end is computed in 32 bits: a range at FFF0 of length 10 (hex) ends at 10000 and still
  // holds FFFF.
  return address < uint32_t{x.Address} + x.Length ? &x : nullptr;
}

namespace {
bool NamesFile(std::string_view path, std::string_view wanted) {
  if (path == wanted) return true;
  // Past this test path is the longer one, so at is at least 1 and path[at - 1] exists.
  if (wanted.size() >= path.size()) return false;
  const size_t at = path.size() - wanted.size();
  return path.substr(at) == wanted && (path[at - 1] == '/' || path[at - 1] == '\\');
}
}  // namespace

int DebugLineFile(std::string_view file) {
  for (size_t i = 0; i < DebugLines.Files.size(); ++i)
    if (NamesFile(DebugLines.Files[i], file)) return static_cast<int>(i);
  return -1;
}

std::optional<uint16_t> DebugLineAddress(std::string_view file, int line) {
  std::optional<uint16_t> best;
  for (const DebugLineRange& r : DebugLines.Ranges) {
    if (r.Line != line || r.File < 0 || r.File >= static_cast<int>(DebugLines.Files.size())) continue;
    if (!NamesFile(DebugLines.Files[r.File], file)) continue;
    if (!best || r.Address < *best) best = r.Address;
  }
  return best;
}

std::vector<int> DebugLinesOfFile(int file) {
  std::vector<int> lines;
  for (const DebugLineRange& r : DebugLines.Ranges)
    if (r.File == file) lines.push_back(r.Line);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}
