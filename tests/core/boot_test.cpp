// The real ROM boots: it prints its start-up text, draws, and waits for keys.
#include <gtest/gtest.h>

#include <set>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "vok_test_support.h"

namespace {

TEST(Boot, RealRomPrintsItsBannerDrawsAndWaitsForKeys) {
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

}  // namespace
