// The real ROM boots: it prints its start-up text, draws, and waits for keys.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/uBIOS.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "vok_test_support.h"

namespace {

TEST(Boot, RealRomPrintsItsBannerDrawsAndWaitsForKeys) {
  VOK_SKIP_WITHOUT_ROM();
  voktest::StartRecordingOutput();
  ResetMachine();
  RunCycles(11'000'000);

  // KOI-7: the lower-case letters are Cyrillic, so this reads
  // "BASIC 2.0  ПК-01 'ЛЬВIВ'" and then "GO".
  const std::string banner("\x00\r\n   BASIC 2.0  pk-01 'lxwIw'\r\n\r\nGO\r\n", 38);
  EXPECT_EQ(voktest::RecordedOutput(), banner);

  int drawn = 0;
  for (uint8_t b : VideoMemory) drawn += b != 0;
  EXPECT_GT(drawn, 1000);

  // Idle: a small loop inside the ROM that prints nothing more.
  std::set<uint16_t> addresses;
  for (int i = 0; i < 200000; ++i) {
    addresses.insert(RgPC);
    CheckPcTraps();
    PrefetchInstruction();
    ExecuteInstruction();
  }
  EXPECT_LT(addresses.size(), 200u);
  EXPECT_GE(*addresses.begin(), 0xC000);
  EXPECT_EQ(voktest::RecordedOutput().size(), banner.size());

  // ... and that loop is the keyboard loop: a pressed key is echoed.
  SetMatrixKey(0x47FF, 1);  // the key "1"
  RunCycles(2'000'000);
  SetMatrixKey(0x47FF, 0);
  RunCycles(2'000'000);
  EXPECT_EQ(voktest::RecordedOutput().substr(banner.size(), 1), "1");
  voktest::StopRecordingOutput();
}

// Every built-in variant starts from 0xC000 on a reset machine, prints its
// start-up text through the output routine, settles in a small loop and echoes
// a pressed key. The second variant is the BASIC of the first; the third, an
// early one, starts in its monitor and shows its prompt.
struct VariantStart {
  int rom;
  std::string text;
};

class RomVariantBoot : public ::testing::TestWithParam<VariantStart> {};

TEST_P(RomVariantBoot, PrintsItsStartUpTextIdlesAndEchoesAKey) {
  VOK_SKIP_WITHOUT_ROM();
  const VariantStart& v = GetParam();
  voktest::StartRecordingOutput();
  ResetMachine();
  CopyRom(v.rom);
  RgPC = RomBase;
  RunCycles(11'000'000);
  EXPECT_EQ(voktest::RecordedOutput(), v.text);

  std::set<uint16_t> addresses;
  for (int i = 0; i < 200000; ++i) {
    addresses.insert(RgPC);
    RunCycles(1);
  }
  EXPECT_LT(addresses.size(), 200u);
  EXPECT_GE(*addresses.begin(), RomBase);
  EXPECT_EQ(voktest::RecordedOutput(), v.text);

  SetMatrixKey(0x47FF, 1);  // the key "1"
  RunCycles(2'000'000);
  SetMatrixKey(0x47FF, 0);
  RunCycles(2'000'000);
  EXPECT_EQ(voktest::RecordedOutput().substr(v.text.size(), 1), "1");
  voktest::StopRecordingOutput();
  EXPECT_EQ(DetectRomVersion(), v.rom);
}

const std::string BasicBanner("\x00\r\n   BASIC 2.0  pk-01 'lxwIw'\r\n\r\nGO\r\n", 38);
INSTANTIATE_TEST_SUITE_P(All, RomVariantBoot,
                         ::testing::Values(VariantStart{1, BasicBanner}, VariantStart{2, BasicBanner},
                                           VariantStart{3, "\r\n."}));

}  // namespace
