// The string utilities on Windows-1251 texts.
#include <gtest/gtest.h>

#include "files/uVOKCharStringLV.h"

namespace {
// A code above 0x7F does not fit a signed char, so the cast is spelled out. Going back to a number
// has to pass through uint8_t, or 0xE0 would read as -32 where char is signed.
char C(unsigned v) { return static_cast<char>(v); }
}  // namespace

TEST(CaseRules, SingleCharacters) {
  // Folding is not symmetric: 0xB8 goes up to 0xA8 and 0xB3 up to 0xB2, but neither capital comes
  // back down, while 0xAA and 0xAF do.
  const struct {
    unsigned in, up, down;
  } cases[] = {
      {'a', 'A', 'a'},   {'Z', 'Z', 'z'},   {0xE0, 0xC0, 0xE0}, {0xC0, 0xC0, 0xE0}, {0xFF, 0xDF, 0xFF},
      {0xB8, 0xA8, 0xB8}, {0xA8, 0xA8, 0xA8}, {0xB3, 0xB2, 0xB3}, {0xB2, 0xB2, 0xB2}, {0xBA, 0xAA, 0xBA},
      {0xAA, 0xAA, 0xBA}, {0xBF, 0xAF, 0xBF}, {0xAF, 0xAF, 0xBF}, {'I', 'I', 'i'},   {0x5F, 0x5F, 0x5F},
      {0x60, 0x60, 0x60}, {'1', '1', '1'},   {0x7B, 0x7B, 0x7B},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpCase_(C(c.in)), C(c.up)) << std::hex << c.in;
    EXPECT_EQ(DownCase_(C(c.in)), C(c.down)) << std::hex << c.in;
  }
}

TEST(CaseRules, EveryCode) {
  for (int c = 0; c < 256; ++c) {
    int up = c, down = c;
    // Both ranges lie 0x20 above their capitals: 0x61 gives 0x41, 0xFF gives 0xDF. The second
    // needs no upper bound because c stops at 255.
    if ((c >= 0x61 && c <= 0x7A) || c >= 0xE0) up = c - 0x20;
    // These four letters break the 0x20 rule: three lie 0x10 above their capital and 0xB3 just one
    // above.
    if (c == 0xB8) up = 0xA8;
    if (c == 0xB3) up = 0xB2;
    if (c == 0xBA) up = 0xAA;
    if (c == 0xBF) up = 0xAF;
    if ((c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xDF)) down = c + 0x20;
    if (c == 0xAF) down = 0xBF;
    if (c == 0xAA) down = 0xBA;
    EXPECT_EQ(static_cast<uint8_t>(UpCase_(C(c))), up) << std::hex << c;
    EXPECT_EQ(static_cast<uint8_t>(DownCase_(C(c))), down) << std::hex << c;
  }
}

TEST(CaseRules, Texts) {
  EXPECT_EQ(StrUpCase("abc\xE0\xFF\xB8z"), "ABC\xC0\xDF\xA8Z");
  EXPECT_EQ(StrDownCase("ABC\xC0\xDF\xA8"), "abc\xE0\xFF\xA8");
  EXPECT_EQ(StrFirstUpCase("hELLO"), "Hello");
  EXPECT_EQ(StrFirstUpCase("\xCF\xD0\xC8\xC2\xC5\xD2"), "\xEF\xF0\xE8\xE2\xE5\xF2") << "a Cyrillic first letter stays";
  EXPECT_EQ(StrFirstUpCase(""), "");
}

TEST(Trimming, SpacesOnly) {
  // The inner space goes only in the last column, and the tab row shows that other white space is
  // kept.
  const struct {
    const char *in, *begin, *end, *both, *all;
  } cases[] = {
      {"  a b  ", "a b  ", "  a b", "a b", "ab"},
      {"   ", "", "", "", ""},
      {"", "", "", "", ""},
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t", "\ta\t"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrDelBeginSpace(c.in), c.begin);
    EXPECT_EQ(StrDelEndSpace(c.in), c.end);
    EXPECT_EQ(StrDelSpace(c.in), c.both);
    EXPECT_EQ(StrDelALLSpace(c.in), c.all);
  }
}

TEST(Parts, RemarkDeletionAndReplacement) {
  EXPECT_EQ(StrDelRemark(";", "MVI A,1 ;load"), "MVI A,1 ");
  EXPECT_EQ(StrDelRemark(";", "no remark"), "no remark");
  EXPECT_EQ(StrDelRemark("", "text"), "text");
  // The last argument 0 ignores case, so the AB at index 1 goes; with 1 the first match is the ab
  // at index 4.
  EXPECT_EQ(StrDELStr("ab", "xAByab", 0), "xyab");
  EXPECT_EQ(StrDELStr("ab", "xAByab", 1), "xABy");
  EXPECT_EQ(StrDELStr("", "abc", 1), "abc");
  EXPECT_EQ(StrDELStr("\xE0", "\xC0\xE0", 0), "\xE0") << "Cyrillic letters fold too";
  // Taking out the inner ab joins the outer a and b into a new match, which must go too.
  EXPECT_EQ(StrDElALLStr("ab", "aabb", 1), "");
  EXPECT_EQ(StrDElALLStr("ab", "xaABbyab", 0), "xy");
  EXPECT_EQ(StrDElALLStr("aba", "ababa", 1), "ba") << "leftmost first";
  EXPECT_EQ(StrReplace("a", "bb", "banana"), "bbbnana");
  EXPECT_EQ(StrReplace("", "x", "banana"), "banana");
  EXPECT_EQ(StrReplace("q", "x", "banana"), "banana");
  EXPECT_EQ(StrReplaceALL("a", "o", "banana"), "bonono");
  // Each replacement is searched again: aaab, aab, ab, b.
  EXPECT_EQ(StrReplaceALL("ab", "b", "aaab"), "b") << "replacements that form new occurrences";
  EXPECT_EQ(StrReplaceALL("ab", "ba", "aab"), "baa");
  EXPECT_EQ(StrReplaceALL("x", "x", "xx"), "xx");
}

TEST(Parts, ReplacementThatWouldNeverEndTakesOnePass) {
  // The new text contains the searched one, so searching it again would never finish. Each
  // original a is doubled once instead.
  EXPECT_EQ(StrReplaceALL("a", "aa", "banana"), "baanaanaa");
  EXPECT_EQ(StrReplaceALL("ab", "xaby", "abab"), "xabyxaby");
}

TEST(Parts, RepeatedRewritingOfLongTextsIsLinear) {
  const std::string longText(1000000, 'a');
  EXPECT_EQ(StrDElALLStr("a", longText, 1), "");
  EXPECT_EQ(StrReplaceALL("aa", "b", longText), std::string(500000, 'b'));
}

TEST(Lengthening, FillersAndCentring) {
  // Whole fillers are added until the length is reached, so the result may overshoot: 1, 3, then 5
  // characters for a width of 4.
  EXPECT_EQ(EnlargeStrInEnd("ab", "x", 4), "xabab");
  EXPECT_EQ(EnlargeStrInEnd("ab", "xyzw", 4), "xyzw");
  EXPECT_EQ(EnlargeStrInBegin("0", "7", 3), "007");
  EXPECT_EQ(EnlargeStrInBegin("ab", "x", 4), "ababx");
  EXPECT_EQ(EnlargeStrInEnd("", "x", 100), "x") << "an empty filler changes nothing";
  EXPECT_EQ(EnlargeStrInBegin("", "x", 100), "x");
  // Only the left side is padded, by half the missing width rounded down: (7 - 2) / 2 = 2 spaces,
  // and (3 - 2) / 2 = 0 below.
  EXPECT_EQ(StrToCener("ab", 7), "  ab");
  EXPECT_EQ(StrToCener("ab", 3), "ab");
  EXPECT_EQ(StrToCener("ab", 1), "ab");
}

TEST(CodePages, AnsiToAsc) {
  // The shift changes between 0xEF (less 0x40) and 0xF0 (less 0x10). The literal is split because
  // a hex escape would swallow the following A1.
  EXPECT_EQ(AnsiToAsc("\xC0\xEF\xF0\xFF\xA8\xB8" "A1"), "\x80\xAF\xE0\xEF\xF0\xF1" "A1");
  EXPECT_EQ(AnsiToAsc("\xB3\xBA"), "\xB3\xBA") << "other codes unchanged";
}
