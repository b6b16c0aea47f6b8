// A save whose temporary's name is found taken, by a symbolic link another
// user planted there just before: the save draws another name, writes nothing
// through the link and leaves it where it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/FileIo.h"
#include "tests/support/faults/FailingCalls.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

struct Saver {
  const char* what;
  const char* inName;  // what the temporary's path holds
  // Saves "new" in place of the folder's "set.dat".
  std::function<void(const fs::path& target)> save;
};

void PrintTo(const Saver& saver, std::ostream* out) { *out << saver.what; }

class TakenName : public ScratchFolderTest, public testing::WithParamInterface<Saver> {};

TEST_P(TakenName, IsNeverWrittenThroughNorReused) {
  const fs::path target = folder_ / "set.dat";
  const fs::path victim = folder_ / "victim";
  WriteFile(target, "old");
  WriteFile(victim, "the user's own");
  fs::path planted;
  {
    const faults::PlantedLink link(GetParam().inName, victim);
    GetParam().save(target);
    planted = link.Where();
  }
  ASSERT_FALSE(planted.empty()) << "no temporary was made";
  EXPECT_EQ(ReadWholeFile(target), "new");
  EXPECT_TRUE(ReadWholeFile(victim) == "the user's own") << "written through the link";
  EXPECT_TRUE(fs::is_symlink(planted)) << "what was there is left there";
}

INSTANTIATE_TEST_SUITE_P(Savers, TakenName,
                         testing::Values(Saver{"ReplaceFileAtomically", ".set.dat.",
                                               [](const fs::path& target) { ReplaceFileAtomically(target, "new"); }},
                                         Saver{"CreateReplacement", ".set.dat.",
                                               [](const fs::path& target) {
                                                 const fs::path temporary = CreateReplacement(target);
                                                 WritePrivateFile(temporary, "new");
                                                 PutInPlace(temporary, target);
                                               }}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
