/*
 * Checks which names count as temporary audio and which files DeleteTempAudio removes. The
 * parameterised cases call IsTempAudioName directly. The fixture tests build files in folder_ with
 * TempAudioPath and Touch, call DeleteTempAudio once, then check what is left on disk. In these
 * cases a temporary name is exactly 30 ASCII letters of either case followed by a lower-case
 * ".mp3".
 */
#include "synthesis/TempAudio.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/Utf.h"
#include "tests/unit/synthesis/DeleteTempAudioTest.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// One name to classify: what labels the case, and temp is the expected verdict.
struct NameCase {
  const char* what;
  std::u16string name;
  bool temp;
};

// Lets gtest print a case by its label instead of by its contents.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what; }

class TempAudioNames : public testing::TestWithParam<NameCase> {};

TEST_P(TempAudioNames, IsTempAudioName) { EXPECT_EQ(IsTempAudioName(GetParam().name), GetParam().temp); }

// Each refused name breaks one rule: 29 or 31 letters, a digit, an underscore, a non-ASCII letter,
// an upper-case or other extension, or "mp3x" with no dot. The last argument names each test after
// its what field, so those labels must stay unique.
INSTANTIATE_TEST_SUITE_P(Names, TempAudioNames,
                         testing::Values(NameCase{"mixedCase", kLetters30 + u".mp3", true},
                                         NameCase{"allUpper", std::u16string(30, u'Z') + u".mp3", true},
                                         NameCase{"twentyNine", kLetters30.substr(1) + u".mp3", false},
                                         NameCase{"thirtyOne", kLetters30 + u"a.mp3", false},
                                         NameCase{"digit", u"1" + kLetters30.substr(1) + u".mp3", false},
                                         NameCase{"underscore", kLetters30.substr(1) + u"_.mp3", false},
                                         NameCase{"nonAsciiLetter", u"\u00E9" + kLetters30.substr(1) + u".mp3", false},
                                         NameCase{"upperExtension", kLetters30 + u".MP3", false},
                                         NameCase{"otherExtension", kLetters30 + u".wav", false},
                                         NameCase{"noExtension", kLetters30 + u"mp3x", false},
                                         NameCase{"ordinary", u"song.mp3", false}, NameCase{"empty", u"", false}),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.what); });

TEST(TempAudioPath, AppendsTheExtension) {
  // The expected path spells out kLetters30, and ".mp3" is appended after it.
  EXPECT_EQ(TempAudioPath("/opt/q", kLetters30), fs::path("/opt/q/AbCdEfGhIjKlMnOpQrStUvWxYzAbCd.mp3"));
}

TEST_F(DeleteTempAudioTest, DeletesExactlyTheTemporaryFiles) {
  const std::u16string deleted[] = {kLetters30 + u".mp3", std::u16string(30, u'q') + u".mp3"};
  // Each kept name differs from a deleted one by one rule: a letter short, a letter more, a digit
  // at index 10, an ordinary name, a leading dot in place of the first letter, or no extension.
  const std::u16string kept[] = {kLetters30.substr(1) + u".mp3",
                                 kLetters30 + u"x.mp3",
                                 kLetters30.substr(0, 10) + u"7" + kLetters30.substr(11) + u".mp3",
                                 u"song.mp3",
                                 u"." + kLetters30.substr(1) + u".mp3",
                                 kLetters30};
  for (const auto& name : deleted) Touch(folder_ / name);
  for (const auto& name : kept) Touch(folder_ / name);
  DeleteTempAudio(folder_);
  for (const auto& name : deleted) EXPECT_FALSE(fs::exists(folder_ / name)) << ToUtf8(name);
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder_ / name)) << ToUtf8(name);
}

// A folder with a temporary name is neither removed nor entered, so the temporary file inside it
// survives.
TEST_F(DeleteTempAudioTest, LeavesFoldersAndWhatTheyHold) {
  const fs::path tempNamedFolder = TempAudioPath(folder_, kLetters30);
  fs::create_directory(tempNamedFolder);
  const fs::path inner = TempAudioPath(tempNamedFolder, kLetters30);
  Touch(inner);
  DeleteTempAudio(folder_);
  EXPECT_TRUE(fs::is_directory(tempNamedFolder));
  EXPECT_TRUE(fs::exists(inner));
}

TEST_F(DeleteTempAudioTest, LeavesAReadOnlyFile) {
  const fs::path readOnly = TempAudioPath(folder_, kLetters30);
  Touch(readOnly);
  // The file must survive, and no exception may escape, since gtest would report one as a failure.
  MakeReadOnly(readOnly);
  DeleteTempAudio(folder_);
  EXPECT_TRUE(fs::exists(readOnly));
}

TEST_F(DeleteTempAudioTest, WorksWithAndWithoutTrailingSeparator) {
  // The file is recreated on each pass because the first pass deletes it; folder_ / "" is the same
  // folder with a trailing separator.
  for (const fs::path& given : {folder_, folder_ / ""}) {
    const fs::path file = TempAudioPath(folder_, kLetters30);
    Touch(file);
    DeleteTempAudio(given);
    EXPECT_FALSE(fs::exists(file)) << given;
  }
}

// An empty folder, a missing path and a path to an ordinary file each return without throwing, and
// the ordinary file stays.
TEST_F(DeleteTempAudioTest, AnEmptyOrMissingFolderIsNoError) {
  EXPECT_NO_THROW(DeleteTempAudio(folder_));
  EXPECT_NO_THROW(DeleteTempAudio(folder_ / "missing"));
  Touch(folder_ / "plain-file");
  EXPECT_NO_THROW(DeleteTempAudio(folder_ / "plain-file"));
  EXPECT_TRUE(fs::exists(folder_ / "plain-file"));
}

}  // namespace
}  // namespace quillora
