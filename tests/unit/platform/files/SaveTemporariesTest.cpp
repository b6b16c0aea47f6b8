#include "platform/files/SaveTemporaries.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/files/FileIo.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

class SaveTemporaries : public ScratchFolderTest {
 protected:
  // A whole temporary of set.dat, written the given minutes ago.
  fs::path Whole(const char* number, int minutesAgo) const {
    const fs::path path = folder_ / (std::string(".set.dat.") + number + ".saved");
    WriteFile(path, number);
    BackDate(path, std::chrono::minutes(minutesAgo));
    return path;
  }

  fs::path Target() const { return folder_ / "set.dat"; }
};

TEST_F(SaveTemporaries, AWholeTemporaryBecomesSoWithItsOwnSuffix) {
  const fs::path temporary = NewTemporaryPath(folder_ / "Config.ini");
  EXPECT_TRUE(temporary.filename().u16string().starts_with(u".Config.ini."));
  EXPECT_EQ(temporary.extension(), ".tmp");
  EXPECT_EQ(WholeTemporaryPath(temporary), fs::path(temporary).replace_extension(".saved"));
}

// While the target is missing its newest whole temporary stands in for it; a
// half-written one, or one of another file, never does.
TEST_F(SaveTemporaries, TheNewestWholeOneStandsInForAMissingTarget) {
  WriteFile(folder_ / ".set.dat.1.tmp", "half");
  WriteFile(folder_ / ".Config.ini.2.saved", "another file's");
  EXPECT_EQ(SavedFile(Target()), Target());
  Whole("3", 10);
  const fs::path newest = Whole("4", 5);
  Whole("5", 20);
  EXPECT_EQ(SavedFile(Target()), newest);
  WriteFile(Target(), "the file");
  EXPECT_EQ(SavedFile(Target()), Target());
}

TEST_F(SaveTemporaries, WholeOnesGoOnlyWhileTheTargetIsThere) {
  WriteFile(folder_ / ".set.dat.1.tmp", "half");
  BackDate(folder_ / ".set.dat.1.tmp", std::chrono::minutes(2));
  WriteFile(folder_ / ".Config.ini.3.saved", "another file's");
  const fs::path whole = Whole("2", 1);
  RemoveLeftoverTemporaries(Target());
  EXPECT_FALSE(fs::exists(folder_ / ".set.dat.1.tmp"));
  EXPECT_TRUE(fs::exists(whole));
  WriteFile(Target(), "the file");
  RemoveLeftoverTemporaries(Target());
  EXPECT_FALSE(fs::exists(whole));
  EXPECT_TRUE(fs::exists(folder_ / ".Config.ini.3.saved"));
}

// A half-written temporary of moments ago may be another process's save under
// way: removing it would fail that save.
TEST_F(SaveTemporaries, HalfOnesWrittenWithinTheLeftoverAgeAreLeftToTheirSave) {
  WriteFile(Target(), "the file");
  WriteFile(folder_ / ".set.dat.1.tmp", "being written");
  WriteFile(folder_ / ".set.dat.2.tmp", "left by a killed save");
  BackDate(folder_ / ".set.dat.2.tmp", kLeftoverAge + std::chrono::minutes(1));
  RemoveLeftoverTemporaries(Target());
  EXPECT_TRUE(fs::exists(folder_ / ".set.dat.1.tmp"));
  EXPECT_FALSE(fs::exists(folder_ / ".set.dat.2.tmp"));
}

}  // namespace
}  // namespace quillora
