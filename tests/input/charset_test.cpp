// The computer's KOI-7 code and Windows-1251.
#include <gtest/gtest.h>

#include "input/uCharSet.h"

TEST(CharSet, KoiToAnsiTable) {
  const struct {
    unsigned koi, ansi;
  } cases[] = {
      {0, 0},       {10, 10},     {13, 13},     {1, ' '},     {30, ' '},    {31, '_'},
      {32, ' '},    {38, '&'},    {39, '`'},    {40, '('},    {0x41, 'A'},  {95, '_'},
      {96, 0xFE},   {97, 0xE0},   {0x73, 0xF1}, {126, 0xF7},  {127, ' '},   {0x80, ' '},
      {255, ' '},
  };
  for (const auto& c : cases) EXPECT_EQ(KoiToAnsi(static_cast<uint8_t>(c.koi)), c.ansi) << c.koi;
}

TEST(CharSet, AnsiToKoiTakesTheFirstPosition) {
  const struct {
    unsigned ansi, koi;
  } cases[] = {
      {0, 0},       {10, 10},     {13, 13},     {' ', 1},     {'_', 31},    {'a', 0x41},
      {'c', 0x43},  {0xF1, 0x73}, {0xFE, 0x60}, {0xDE, 0x60}, {'\'', 0},    {'`', 39},
      {0xFA, 0},    {0xDA, 0},    {'A', 0x41},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiToKoi(static_cast<uint8_t>(c.ansi)), c.koi) << c.ansi;
}

TEST(CharSet, EveryPrintableCodeComesBack) {
  for (int c = 33; c <= 126; ++c) {
    if (c == 95) continue;  // '_' also stands at 31
    EXPECT_EQ(AnsiToKoi(KoiToAnsi(static_cast<uint8_t>(c))), c);
  }
}

TEST(CharSet, CyrillicLettersInKoiOrderBothWays) {
  // ю а б ц д е ф г х и й к л м н о п я р с т у ж в ь ы з ш э щ ч, then upper case.
  const std::string lower(
      "\xFE\xE0\xE1\xF6\xE4\xE5\xF4\xE3\xF5\xE8\xE9\xEA\xEB\xEC\xED\xEE"
      "\xEF\xFF\xF0\xF1\xF2\xF3\xE6\xE2\xFC\xFB\xE7\xF8\xFD\xF9\xF7");
  const std::string upper(
      "\xDE\xC0\xC1\xD6\xC4\xC5\xD4\xC3\xD5\xC8\xC9\xCA\xCB\xCC\xCD\xCE"
      "\xCF\xDF\xD0\xD1\xD2\xD3\xC6\xC2\xDC\xDB\xC7\xD8\xDD\xD9\xD7");
  ASSERT_EQ(lower.size(), 31u);
  for (int i = 0; i < 31; ++i) {
    const uint8_t code = static_cast<uint8_t>(96 + i);
    EXPECT_EQ(KoiToAnsi(code), static_cast<uint8_t>(lower[i])) << int(code);
    EXPECT_EQ(AnsiToKoi(static_cast<uint8_t>(lower[i])), code);
    EXPECT_EQ(AnsiToKoi(static_cast<uint8_t>(upper[i])), code) << "upper case through the second table";
  }
  EXPECT_EQ(AnsiToKoi(0xFA), 0) << "no hard sign";
  for (int c = 'a'; c <= 'z'; ++c) EXPECT_EQ(AnsiToKoi(static_cast<uint8_t>(c)), c - 0x20);
}
