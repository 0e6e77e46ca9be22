// The text reader. The ROM draws a character as 7 rows of its font table, 5
// pixels of each row (bits 7..3), in a cell 6 pixels wide and 9 high; a cell
// is read by the pixels that differ from its background. The grid is found by
// trying every phase and keeping the one where most cells read as glyphs, so
// text drawn at another origin is read too.
#include "uScreenText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "core/uBIOS.h"
#include "core/uI8080.h"
#include "uScreen.h"

namespace {

constexpr int GlyphRows = 7;
constexpr uint8_t FirstCode = 0x20, LastCode = 0x7E;
constexpr uint16_t RomStart = 0xC000;
constexpr int RomSize = 0x4000;

// The font's A and B, to find the table in whichever ROM is mapped.
constexpr uint8_t GlyphA[GlyphRows] = {0x70, 0x88, 0x88, 0xF8, 0x88, 0x88, 0x88};
constexpr uint8_t GlyphB[GlyphRows] = {0xF0, 0x88, 0x88, 0xF0, 0x88, 0x88, 0xF0};

// KOI-7: 0x60..0x7E are the Cyrillic capitals.
const char* const Cyrillic[31] = {"Ю", "А", "Б", "Ц", "Д", "Е", "Ф", "Г", "Х", "И", "Й",
                                  "К", "Л", "М", "Н", "О", "П", "Я", "Р", "С", "Т", "У",
                                  "Ж", "В", "Ь", "Ы", "З", "Ш", "Э", "Щ", "Ч"};

std::string CodeText(uint8_t code) {
  if (code >= 0x60) return Cyrillic[code - 0x60];
  return std::string(1, static_cast<char>(code));  // 0x24 is the currency sign, read as '$'
}

bool IsLatinLetter(uint8_t code) { return code >= 'A' && code <= 'Z'; }
bool IsCyrillicLetter(uint8_t code) { return code >= 0x60; }

// A glyph key: 9 rows of 6 bits, row 0 in the low bits.
using CellKey = uint64_t;

struct Font {
  // The codes of each glyph shape: one, or a Latin letter and its Cyrillic twin.
  std::unordered_map<CellKey, std::array<uint8_t, 2>> shapes;
};

// The font of the ROM in memory; a program that wrote over that memory leaves
// the font in the ROM images.
bool LoadFont(Font& font) {
  const uint8_t* rom = nullptr;
  int base = -1;
  for (const uint8_t* image : {static_cast<const uint8_t*>(MainMemory + RomStart), RomImage(1), RomImage(2),
                               RomImage(3)}) {
    if (!image) continue;
    for (int i = 'A' * 8; base < 0 && i + 16 <= RomSize; ++i)
      if (!std::memcmp(image + i, GlyphA, GlyphRows) && !std::memcmp(image + i + 8, GlyphB, GlyphRows))
        base = i - 'A' * 8;
    if (base >= 0 && base + (LastCode + 1) * 8 <= RomSize) {
      rom = image;
      break;
    }
    base = -1;
  }
  if (!rom) return false;
  for (int code = FirstCode; code <= LastCode; ++code) {
    CellKey key = 0;
    for (int r = 0; r < GlyphRows; ++r)
      key |= static_cast<CellKey>(rom[base + code * 8 + r] >> 2) << (r * 6);
    auto [it, fresh] = font.shapes.try_emplace(key, std::array<uint8_t, 2>{0, 0});
    uint8_t* slot = fresh || it->second[0] == 0 ? &it->second[0] : &it->second[1];
    if (*slot == 0) *slot = static_cast<uint8_t>(code);
  }
  return true;
}

// The colour index (0..3) of every pixel, from video memory.
void ColourIndices(std::vector<uint8_t>& out) {
  out.assign(ScreenWidth * ScreenHeight, 0);
  for (int offset = 0; offset < VideoMemorySize && offset < ScreenWidth * ScreenHeight / 4; ++offset) {
    const uint8_t b = VideoMemory[offset];
    for (int p = 0; p < 4; ++p)
      out[offset * 4 + p] = static_cast<uint8_t>(((b >> (7 - p)) & 1) | (((b >> (3 - p)) & 1) << 1));
  }
}

enum class CellKind { Blank, Glyph, Other };

struct Cell {
  CellKind kind = CellKind::Blank;
  std::array<uint8_t, 2> codes{};
};

// Rows below the screen count as background.
Cell ReadCell(const std::vector<uint8_t>& pixels, const Font& font, int x0, int y0) {
  const int rows = std::min(ScreenTextCellHeight, ScreenHeight - y0);
  int counts[4] = {};
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < ScreenTextCellWidth; ++x) ++counts[pixels[(y0 + y) * ScreenWidth + x0 + x]];
  const int background = static_cast<int>(std::max_element(counts, counts + 4) - counts);
  constexpr uint32_t FullRow = (1u << ScreenTextCellWidth) - 1;
  CellKey key = 0;
  int ink = -1;
  bool oneInk = true;
  uint32_t rowBits[ScreenTextCellHeight] = {};
  for (int y = 0; y < rows; ++y) {
    uint32_t row = 0;
    for (int x = 0; x < ScreenTextCellWidth; ++x) {
      const int c = pixels[(y0 + y) * ScreenWidth + x0 + x];
      if (c == background) continue;
      if (ink < 0) ink = c;
      oneInk = oneInk && c == ink;
      row |= 1u << (ScreenTextCellWidth - 1 - x);
    }
    rowBits[y] = row;
    key |= static_cast<CellKey>(row) << (y * 6);
  }
  // An edge or corner of a coloured area (the border, a filled box) has rows
  // of no ink, of full ink and of one run from a side of the cell, which no
  // glyph has.
  uint32_t part = 0;
  bool areaEdge = true;
  for (int y = 0; y < rows; ++y) {
    const uint32_t r = rowBits[y];
    if (r == 0 || r == FullRow) continue;
    if (part == 0) part = r;
    areaEdge = areaEdge && r == part;
  }
  const auto run = [](uint32_t bits) { return (bits & (bits + 1)) == 0; };  // ones from the right
  areaEdge = areaEdge && (part == 0 || run(part) || run(~part & FullRow));
  Cell cell;
  if (key == 0) return cell;
  if (oneInk) {
    const auto it = font.shapes.find(key);
    if (it != font.shapes.end()) {
      cell.kind = CellKind::Glyph;
      cell.codes = it->second;
      return cell;
    }
  }
  if (areaEdge) return cell;
  cell.kind = CellKind::Other;
  return cell;
}

struct Grid {
  int x0, y0, columns, rows;
};

bool IsLetter(const Cell& cell) {
  return cell.kind == CellKind::Glyph && (IsLatinLetter(cell.codes[0]) || IsCyrillicLetter(cell.codes[0]));
}

// A letter that looks the same in both alphabets (A and А, K and К...) takes
// the alphabet of the other letters of its word; a word of such letters only
// takes the alphabet of the word before it on the row, else of the word after
// it, else Latin.
std::string RowText(const std::vector<Cell>& cells, size_t from, size_t to) {
  enum Alphabet { Unknown, Latin, Cyrillic_ };
  struct Word {
    size_t begin, end;
    Alphabet alphabet;
  };
  std::vector<Word> words;
  for (size_t i = from; i < to;) {
    if (!IsLetter(cells[i])) {
      ++i;
      continue;
    }
    Word w{i, i, Unknown};
    for (; w.end < to && IsLetter(cells[w.end]); ++w.end)
      if (cells[w.end].codes[1] == 0 && w.alphabet == Unknown)
        w.alphabet = IsCyrillicLetter(cells[w.end].codes[0]) ? Cyrillic_ : Latin;
    words.push_back(w);
    i = w.end;
  }
  for (size_t k = 0; k < words.size(); ++k) {
    if (words[k].alphabet != Unknown) continue;
    Alphabet found = Unknown;
    for (size_t j = k; j-- > 0 && found == Unknown;) found = words[j].alphabet;
    for (size_t j = k + 1; j < words.size() && found == Unknown; ++j) found = words[j].alphabet;
    words[k].alphabet = found == Unknown ? Latin : found;
  }
  std::string text;
  size_t w = 0;
  for (size_t i = from; i < to; ++i) {
    const Cell& cell = cells[i];
    if (cell.kind == CellKind::Blank) {
      text.push_back(' ');
    } else if (cell.kind == CellKind::Other) {
      text.push_back(ScreenTextPlaceholder);
    } else if (!IsLetter(cell)) {
      text += CodeText(cell.codes[0]);
    } else {
      while (words[w].end <= i) ++w;
      // codes[0] is the lower code, the Latin twin.
      const bool twin = cell.codes[1] != 0 && words[w].alphabet == Cyrillic_;
      text += CodeText(twin ? cell.codes[1] : cell.codes[0]);
    }
  }
  return text;
}

}  // namespace

std::vector<ScreenTextLine> ReadScreenText() {
  std::vector<ScreenTextLine> lines;
  Font font;
  if (!LoadFont(font)) return lines;
  std::vector<uint8_t> pixels;
  ColourIndices(pixels);

  // The phase where the most cells read as glyphs; the ROM's own grid wins a tie.
  Grid best{2, 7, 0, 0};
  long bestScore = std::numeric_limits<long>::min();
  std::vector<std::vector<Cell>> bestCells;
  for (int py : {7, 0, 1, 2, 3, 4, 5, 6, 8}) {
    for (int px : {2, 0, 1, 3, 4, 5}) {
      Grid g{px, py, (ScreenWidth - px) / ScreenTextCellWidth,
             (ScreenHeight - py - GlyphRows) / ScreenTextCellHeight + 1};
      std::vector<std::vector<Cell>> cells(g.rows);
      long score = 0;
      for (int r = 0; r < g.rows; ++r) {
        cells[r].reserve(g.columns);
        for (int c = 0; c < g.columns; ++c) {
          cells[r].push_back(ReadCell(pixels, font, g.x0 + c * ScreenTextCellWidth, g.y0 + r * ScreenTextCellHeight));
          if (cells[r].back().kind == CellKind::Glyph) score += 2;
          else if (cells[r].back().kind == CellKind::Other) score -= 1;
        }
      }
      if (score > bestScore) {
        bestScore = score;
        best = g;
        bestCells = std::move(cells);
      }
    }
  }
  for (int r = 0; r < best.rows; ++r) {
    const std::vector<Cell>& row = bestCells[r];
    size_t first = 0, last = row.size();
    while (first < last && row[first].kind == CellKind::Blank) ++first;
    while (last > first && row[last - 1].kind == CellKind::Blank) --last;
    if (first == last) continue;
    lines.push_back({best.x0 + static_cast<int>(first) * ScreenTextCellWidth,
                     best.y0 + r * ScreenTextCellHeight, RowText(row, first, last)});
  }
  return lines;
}

std::string ScreenTextListing(const std::vector<ScreenTextLine>& lines) {
  std::string out;
  for (const ScreenTextLine& line : lines)
    out += std::to_string(line.y) + " " + std::to_string(line.x) + " " + line.text + "\n";
  return out;
}
