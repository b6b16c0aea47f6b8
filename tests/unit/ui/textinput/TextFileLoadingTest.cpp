/*
 * Loads files written into the scratch folder with LoadTextFile. A byte order mark chooses the
 * encoding, and without one the ANSI code page reads the bytes. Each lone CR or LF becomes CR LF,
 * and the text ends at the first NUL. Failures come as a UserFacingError whose message names the
 * path and the system's reason, or that reports text too long for the box. TextFolder writes the
 * bytes, and LoadError returns the message of the error each failing case expects.
 */
#include "ui/textinput/TextFileLoading.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/codepage/TextDecoding.h"
#include "platform/error/UserFacingError.h"
#include "platform/codepage/Utf.h"
#include "tests/support/users/OrdinaryUser.h"
#include "tests/support/files/ScratchFolder.h"
#include "ui/textinput/MemoCapacity.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

class TextFolder : public ScratchFolderTest {
 protected:
  // Every call writes the same text.txt, so each write replaces the file before it.
  fs::path Write(const std::string& bytes) {
    const fs::path path = folder_ / "text.txt";
    WriteFile(path, bytes);
    return path;
  }

  // Any other exception type leaves this function and fails the test. If no error is thrown, the
  // test records a failure and returns an empty string, so the comparison after it fails too.
  static std::u16string LoadError(const fs::path& path) {
    try {
      LoadTextFile(path);
    } catch (const UserFacingError& error) {
      return error.message();
    }
    ADD_FAILURE() << "no error for " << path;
    return {};
  }
};

// bytes is the file exactly as written; text is the expected result, already in CR LF form.
struct FileCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class LoadTextFileTest : public TextFolder, public testing::WithParamInterface<FileCase> {};

TEST_P(LoadTextFileTest, GivesTheTextInCrLfForm) { EXPECT_EQ(LoadTextFile(Write(GetParam().bytes)), GetParam().text); }

using namespace std::string_literals;

// Cases that contain zero bytes use the s suffix, because a plain literal would end the
// std::string at its first zero. In MixedBreaks, an LF followed by a CR is two breaks, not a pair,
// so it becomes two CR LFs.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadTextFileTest,
    testing::Values(FileCase{"Utf8Mark", "\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD ok", u"你好 ok"},
                    FileCase{"Utf16LittleEndianMark",
                             "\xFF\xFE\x60\x4F\x7D\x59\x0A\x00"
                             "a\x00"s,
                             u"你好\r\na"},
                    FileCase{"Utf16BigEndianMark",
                             "\xFE\xFF\x4F\x60\x59\x7D\x00\x0D\x00"
                             "a"s,
                             u"你好\r\na"},
                    // Without a mark the ANSI code page reads it, which takes valid UTF-8 as UTF-8.
                    FileCase{"Utf8WithoutMark", "\xE4\xBD\xA0\xE5\xA5\xBD", u"你好"},
                    // As a file cut at a byte count ends: its last character cut short.
                    FileCase{"Utf8WithoutMarkCutInItsLastCharacter", "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD", u"你好"},
                    FileCase{"Gb18030",
                             "\xC4\xE3\xBA\xC3\xA3\xAC"
                             "abc",
                             u"你好，abc"},
                    FileCase{"OnlyTheMark", "\xEF\xBB\xBF", u""}, FileCase{"LoneLineFeeds", "a\nb\n", u"a\r\nb\r\n"},
                    FileCase{"LoneCarriageReturns", "a\rb", u"a\r\nb"}, FileCase{"CrLfKept", "a\r\nb", u"a\r\nb"},
                    FileCase{"MixedBreaks", "a\r\n\nb\r\rc\n\r", u"a\r\n\r\nb\r\n\r\nc\r\n\r\n"},
                    FileCase{"EndsAtTheFirstNul", "ab\nc\0de\0f"s, u"ab\r\nc"},
                    FileCase{"NulInUtf16",
                             "\xFF\xFE"
                             "a\x00\x00\x00"
                             "b\x00"s,
                             u"a"}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Once the mark says UTF-8, an invalid sequence fails instead of falling back to another reading.
TEST_F(TextFolder, InvalidUtf8AfterTheMarkFailsWithTheNoMappingText) {
  EXPECT_EQ(LoadError(Write("\xEF\xBB\xBF"
                            "ab\xC3(")),
            kNoMappingMessage);
}

// The message form is: Cannot open file "<path>". <reason>, with the path quoted and the system's
// reason text after it.
TEST_F(TextFolder, AMissingFileNamesThePathAndTheReason) {
  const fs::path path = folder_ / "missing.txt";
  EXPECT_EQ(LoadError(path), u"Cannot open file \"" + path.u16string() + u"\". No such file or directory");
}

// Opening the scratch folder itself must fail instead of giving empty text.
TEST_F(TextFolder, AFolderCannotBeRead) {
  EXPECT_EQ(LoadError(folder_), u"Cannot open file \"" + folder_.u16string() + u"\". Is a directory");
}

// chmod 0 clears every permission bit on the file.
TEST_F(TextFolder, AFileWithoutReadPermissionCannotBeOpened) {
  const fs::path path = Write("secret");
  ::chmod(path.c_str(), 0);
  // The folder stays open to everyone: the file's own mode is what refuses.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  // As root the open would pass whatever the mode, so the check runs as an ordinary user.
  EXPECT_EQ(AsOrdinaryUser([&path] { return ToUtf8(LoadError(path)); }),
            ToUtf8(u"Cannot open file \"" + path.u16string() + u"\". Permission denied"));
}

// Neither waits for a writer nor reads without end.
TEST_F(TextFolder, OnlyARegularFileIsRead) {
  const fs::path fifo = folder_ / "fifo.txt";
  // A FIFO would block the open until a writer came, and the link to /dev/zero would never reach
  // an end. Both are refused with the "Invalid argument" text.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path device = folder_ / "zero.txt";
  // The symlink is followed, so it is the device behind it that gets refused.
  fs::create_symlink("/dev/zero", device);
  for (const fs::path& path : {fifo, device}) {
    EXPECT_EQ(LoadError(path), u"Cannot open file \"" + path.u16string() + u"\". Invalid argument");
  }
}

// kMemoCapacity/2 + 1 line feeds become kMemoCapacity + 2 units, which is over the box.
// kMemoCapacity/2 line feeds come to exactly kMemoCapacity, which the second check accepts.
TEST_F(TextFolder, ATextLongerThanTheBoxFailsWhateverItsSize) {
  // Small enough to be read, but each lone break becomes two units.
  const fs::path path = Write(std::string(kMemoCapacity / 2 + 1, '\n'));
  EXPECT_EQ(LoadError(path), kMemoCapacityMessage);
  // As long as the box holds is loaded.
  EXPECT_EQ(LoadTextFile(Write(std::string(kMemoCapacity / 2, '\n'))).size(), kMemoCapacity);
}

}  // namespace
}  // namespace quillora
