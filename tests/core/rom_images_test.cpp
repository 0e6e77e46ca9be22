// The ROM images a build without embedded ROMs reads at start: where they are
// looked for, and the refusal that names the folders when the main one is missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/uRomFiles.h"
#include "core/uBIOS.h"
#include "vok_test_support.h"

using namespace voktest;
namespace fs = std::filesystem;

namespace {
// The image in the source tree, or in the shared folder where the source has none.
const std::string SourceRom(int n) {
  const std::string source = std::string(VOKEMU_SOURCE_DIR) + "/emulator/core/" + RomFileName(n);
  return fs::exists(source) ? source : SharedPath("roms/" + RomFileName(n));
}
}  // namespace

#define SKIP_WITHOUT_SOURCE_ROM()                                                       \
  if (!fs::exists(SourceRom(1)))                                                       \
  GTEST_SKIP() << "needs " << RomFileName(1) << " in " VOKEMU_SOURCE_DIR "/emulator/core/ or " \
               << SharedDir() << "/roms/"

TEST(RomImages, AreReadFromTheFirstFolderThatHasThemAndTheMainOneIsNeeded) {
  SKIP_WITHOUT_SOURCE_ROM();
  TempDir empty, roms, odd;
  fs::copy_file(SourceRom(1), roms / RomFileName(1));
  std::string error;
  EXPECT_TRUE(LoadRomImages({empty.path() + "/", roms.path() + "/"}, error)) << error;

  // A file of another size is no ROM image; nor is a folder of that name.
  WriteBytes(odd / RomFileName(1), std::string(100, '\x00'));
  fs::create_directory(empty / RomFileName(1));
  for (const std::vector<std::string>& folders :
       {std::vector<std::string>{empty.path() + "/"},
        std::vector<std::string>{odd.path() + "/", empty.path() + "/"}}) {
    error.clear();
    EXPECT_FALSE(LoadRomImages(folders, error));
    EXPECT_NE(error.find("lvov-v1.rom"), std::string::npos) << error;
    for (const std::string& folder : folders) EXPECT_NE(error.find(folder), std::string::npos) << error;
  }
  // The optional variants may be missing.
  EXPECT_TRUE(LoadRomImages({roms.path() + "/"}, error));
}

TEST(RomImages, EveryVariantIsThereInAnEmbeddingBuild) {
  VOK_SKIP_WITHOUT_ROM();
  if (!RomsEmbedded) GTEST_SKIP() << "a build without embedded ROMs";
  for (int n = 1; n <= 3; ++n) {
    ASSERT_NE(RomImage(n), nullptr);
    const std::string file = ReadBytes(SourceRom(n));
    EXPECT_EQ(file, std::string(reinterpret_cast<const char*>(RomImage(n)), RomSize));
  }
  EXPECT_EQ(RomImage(0), nullptr);
  EXPECT_EQ(RomImage(4), nullptr);
}
