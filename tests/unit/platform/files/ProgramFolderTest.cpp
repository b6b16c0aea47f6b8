// Which folder a copy keeps its files in: beside itself, or, once installed,
// in the user's data folder.
#include "platform/files/ProgramFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // umask
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/error/UserFacingError.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

fs::perms ModeOf(const fs::path& path) { return fs::status(path).permissions(); }

constexpr fs::perms kGroupListable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;

class ProgramFolderChoice : public ScratchFolderTest {
 protected:
  // Run from inside the test's folder, where a relative path would lead.
  void SetUp() override {
    ScratchFolderTest::SetUp();
    fs::create_directories(Executable());
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    ScratchFolderTest::TearDown();
  }

  fs::path Executable() const { return folder_ / "usr" / "lib" / "quillora" / ""; }
  void Install() const { std::ofstream(Executable() / kInstalledCopyMarker) << "installed\n"; }

  // A value starting with "/" stands for that path inside the test's folder.
  std::string Under(const std::string& value) const {
    return value.starts_with('/') ? folder_.string() + value : value;
  }

  fs::path previous_;
};

// The umask takes the owner's bits too, so only an explicit mode gives 0700.
class ClearedUmask {
 public:
  ClearedUmask() : previous_(::umask(0277)) {}
  ~ClearedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

TEST_F(ProgramFolderChoice, ByMarkerAndEnvironment) {
  struct Case {
    const char* what;
    bool installed;
    std::string xdgDataHome;
    std::string home;
    std::string expected;  // "" for the executable's folder
  };
  const Case cases[] = {
      {"a build keeps its files beside itself", false, "/xdg", "/home", ""},
      {"a build reads no environment", false, "", "", ""},
      {"installed, XDG_DATA_HOME set", true, "/xdg", "/home", "/xdg/quillora/"},
      {"installed, XDG_DATA_HOME unset", true, "", "/home", "/home/.local/share/quillora/"},
      {"installed, XDG_DATA_HOME relative is ignored", true, "quillora-relative-data", "/home",
       "/home/.local/share/quillora/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::directory_entry& made : fs::directory_iterator(folder_)) fs::remove_all(made);
    fs::create_directories(Executable());
    if (c.installed) Install();
    fs::path chosen;
    {
      const ClearedUmask umask;
      chosen = ChooseProgramFolder(Executable(), {Under(c.xdgDataHome), Under(c.home)});
    }
    EXPECT_FALSE(fs::exists(folder_ / "quillora-relative-data"));
    if (c.expected.empty()) {
      EXPECT_EQ(chosen, Executable());
      // Nothing else was made: the test folder holds the executable's alone.
      EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
      continue;
    }
    const fs::path expected = Under(c.expected);
    EXPECT_EQ(chosen, expected);
    if (chosen != expected) continue;
    // The data folder and every folder made above it are the user's alone.
    for (fs::path made = chosen.parent_path(); made != folder_; made = made.parent_path()) {
      EXPECT_EQ(ModeOf(made), fs::perms::owner_all) << made;
    }
  }
}

TEST_F(ProgramFolderChoice, AnInstalledCopyWithNoAbsoluteFolderToGoByFails) {
  Install();
  EXPECT_THROW(ChooseProgramFolder(Executable(), {"relative", ""}), UserFacingError);
  EXPECT_THROW(ChooseProgramFolder(Executable(), {"", "relative-home"}), UserFacingError);
}

// The choice stands when the folder cannot be made; the saves into it then
// report their failures as in any folder they cannot write.
TEST_F(ProgramFolderChoice, AFolderThatCannotBeMadeIsStillChosen) {
  Install();
  std::ofstream(folder_ / "not-a-folder") << "a file";
  EXPECT_EQ(ChooseProgramFolder(Executable(), {Under("/not-a-folder"), Under("/home")}),
            folder_ / "not-a-folder" / "quillora" / "");
  EXPECT_TRUE(fs::is_regular_file(folder_ / "not-a-folder"));
}

TEST_F(ProgramFolderChoice, AnExistingDataFolderKeepsItsMode) {
  Install();
  fs::create_directories(folder_ / "xdg" / "quillora");
  fs::permissions(folder_ / "xdg" / "quillora", kGroupListable);
  EXPECT_EQ(ChooseProgramFolder(Executable(), {Under("/xdg"), ""}), folder_ / "xdg" / "quillora" / "");
  EXPECT_EQ(ModeOf(folder_ / "xdg" / "quillora"), kGroupListable);
}

}  // namespace
}  // namespace quillora
