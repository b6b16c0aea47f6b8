/*
 * Checks that an instance claim made in a folder under a name is held by the claiming process and
 * seen from other processes. The fixture forks a child that claims and exits with the claim as its
 * status. The first test interleaves child and parent claims. The other tests check that a missing
 * folder fails naming the lock file, and that the user runtime folder belongs to the current user.
 */
#include "platform/instance/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/error/UserFacingError.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

class SingleInstance : public ScratchFolderTest {
 protected:
  // The claim as another process sees it.
  InstanceClaim ClaimInChild() {
    const pid_t child = ::fork();
    // _exit skips the child's atexit handlers and static destructors, so the test framework's
    // state copied into the child is never torn down there; the claim's enum value becomes the
    // exit status.
    if (child == 0) _exit(static_cast<int>(ClaimSingleInstanceIn(folder_, u"文本语音合成系统")));
    int status = 0;
    ::waitpid(child, &status, 0);
    // WEXITSTATUS keeps only the low 8 bits, so this round trip holds only while every
    // InstanceClaim value fits in 0..255.
    return static_cast<InstanceClaim>(WEXITSTATUS(status));
  }
};

TEST_F(SingleInstance, SecondClaimSeesTheFirst) {
  // No process holds the name yet, and the child's claim is released when the child exits, so the
  // parent can still claim next.
  EXPECT_EQ(ClaimInChild(), InstanceClaim::First);  // the child's claim ended with it
  EXPECT_EQ(ClaimSingleInstanceIn(folder_, u"文本语音合成系统"), InstanceClaim::First);
  // The parent's claim from the line above is still held, so the child sees it.
  EXPECT_EQ(ClaimInChild(), InstanceClaim::AlreadyRunning);
  // Each name has its own lock file, so a claim under another name is not blocked.
  EXPECT_EQ(ClaimSingleInstanceIn(folder_, u"another"), InstanceClaim::First);
}

TEST_F(SingleInstance, UnusableFolderFailsNamingTheLockFile) {
  try {
    ClaimSingleInstanceIn(folder_ / "missing", u"x");
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(),
              u"Cannot open file \"" + (folder_ / "missing" / "x.lock").u16string() + u"\". No such file or directory");
  }
}

TEST(UserRuntimeFolder, IsPrivateToTheUser) {
  const fs::path folder = UserRuntimeFolder();
  ASSERT_FALSE(folder.empty());
  struct stat status {};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, ::getuid());
}

}  // namespace
}  // namespace quillora
