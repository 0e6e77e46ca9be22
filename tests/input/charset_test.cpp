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
