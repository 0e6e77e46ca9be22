// The screen read as text: the characters the ROM's font draws, found in the
// picture by matching its cells against the font's glyphs in the ROM.
#pragma once

#include <string>
#include <vector>

// One row of text: the pixel position of its first character's cell (top
// left) and the characters in UTF-8 from the first to the last that is not a
// space. Cells that hold no glyph of the font (graphics, the cursor) read as
// ScreenTextPlaceholder.
struct ScreenTextLine {
  int x = 0, y = 0;
  std::string text;
};

constexpr char ScreenTextPlaceholder = '?';
constexpr int ScreenTextCellWidth = 6;   // the font's 5 columns and a gap
constexpr int ScreenTextCellHeight = 9;  // its 7 rows and two blank ones

// The rows of text on the screen now (video memory, ROM font from main
// memory), top to bottom; empty when the font is not found in the ROM.
std::vector<ScreenTextLine> ReadScreenText();
// The same as "y x text" lines, each ending in a newline.
std::string ScreenTextListing(const std::vector<ScreenTextLine>& lines);
