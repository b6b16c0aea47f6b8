/*
 * Tests UserTextProtector, which turns text into a stored form and back using a key kept in a
 * file. A protected value starts with the case-sensitive marker "QPROT1:", seven units long, and
 * the rest is printable ASCII. Texts are protected with a fresh nonce each time. A value that
 * fails to unprotect reads as empty. The key file is made once, as 32 bytes with mode 0600 inside
 * a 0700 folder, even when creators race for it. Key files that are open to others, are links, or
 * are not regular files are refused with an error naming the file and the reason.
 */
#include "platform/protect/UserTextProtector.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// A missing file leaves the stream unopened, so the iterators meet at once and the result is an
// empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file with the process umask; the tests then set the modes they need.
void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  // 07777 keeps the permission bits plus setuid, setgid and sticky and drops the file type, so a
  // plain file compares equal to 0600.
  return status.st_mode & 07777;
}

class ProtectorTest : public ScratchFolderTest {
 protected:
  // Each folder name gives its own key file, so "other" stands for a protector with a different
  // key.
  fs::path KeyFile(const std::string& folder = "keys") const { return folder_ / folder / "protect.key"; }
};

struct PlainText {
  const char* name;
  std::u16string text;
};

void PrintTo(const PlainText& c, std::ostream* out) { *out << c.name; }

class RoundTrip : public ProtectorTest, public testing::WithParamInterface<PlainText> {};

TEST_P(RoundTrip, ComesBackAsPrintableAsciiMarkedAndShort) {
  const std::u16string& text = GetParam().text;
  const UserTextProtector protector(KeyFile());
  const std::u16string stored = protector.Protect(text);
  EXPECT_TRUE(UserTextProtector::IsProtected(stored));
  // The stored form must fit within the 2047 units that a profile value is read back in.
  EXPECT_LT(stored.size(), 2047u);
  // 0x21 through 0x7E leaves out the space, so trimming blanks in a profile value cannot change a
  // stored form.
  for (char16_t unit : stored) EXPECT_TRUE(unit >= 0x21 && unit <= 0x7E) << static_cast<int>(unit);
  // A short text may turn up in base64 by chance; a long one must not show.
  if (text.size() >= 8) {
    EXPECT_EQ(stored.find(text), std::u16string::npos);
  }
  EXPECT_EQ(protector.Unprotect(stored), text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RoundTrip,
    testing::Values(PlainText{"Token", u"24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1520000000.282335-10000000"},
                    PlainText{"OneLetter", u"x"}, PlainText{"Chinese", u"密钥"},
                    PlainText{"SpacesAndBreaks", u"Secret with spaces = and \r\n breaks"},
                    PlainText{"LongChinese", std::u16string(300, u'语')},
                    PlainText{"LongAscii", std::u16string(300, u'k')}),
    [](const testing::TestParamInfo<PlainText>& info) { return std::string(info.param.name); });

TEST_F(ProtectorTest, EmptyTextStaysEmptyAndMakesNoKey) {
  const UserTextProtector protector(KeyFile());
  // Protecting an empty text needs no key, so no key file is created.
  EXPECT_EQ(protector.Protect(u""), u"");
  EXPECT_FALSE(fs::exists(KeyFile()));
}

TEST_F(ProtectorTest, EachProtectionUsesAFreshNonce) {
  const UserTextProtector protector(KeyFile());
  const std::u16string first = protector.Protect(u"token");
  const std::u16string second = protector.Protect(u"token");
  EXPECT_NE(first, second);
  EXPECT_EQ(protector.Unprotect(first), u"token");
  EXPECT_EQ(protector.Unprotect(second), u"token");
}

TEST_F(ProtectorTest, PlainValuesComeBackUnchanged) {
  const UserTextProtector protector(KeyFile());
  // The marker must be upper case and at the very start. A leading space, or lower case, makes the
  // value plain, and it comes back as it was.
  for (const std::u16string plain : {u"", u"24.abc.2592000", u"qprot1:lower case is no marker", u" QPROT1:x"}) {
    EXPECT_FALSE(UserTextProtector::IsProtected(plain));
    EXPECT_EQ(protector.Unprotect(plain), plain);
  }
  // Handling plain values never creates the key.
  EXPECT_FALSE(fs::exists(KeyFile()));
}

TEST_F(ProtectorTest, ValuesThatCannotBeUnprotectedReadAsEmpty) {
  const UserTextProtector protector(KeyFile());
  const std::u16string good = protector.Protect(u"the secret");
  // The body is everything after the seven-unit "QPROT1:" marker.
  const std::u16string body = good.substr(7);
  std::u16string flipped = good;
  // Index 12 lies inside the body. Picking 'B' when the unit is already 'A' guarantees the
  // character really changes.
  flipped[12] = flipped[12] == u'A' ? u'B' : u'A';
  // A value protected under a different key file, so the nonce and tag check fails with this
  // protector's key.
  const std::u16string otherKey = UserTextProtector(KeyFile("other")).Protect(u"the secret");

  struct Case {
    const char* what;
    std::u16string stored;
  } const cases[] = {
      {"tamperedByte", flipped},
      {"truncated", good.substr(0, good.size() - 4)},
      {"oneCharacterShort", good.substr(0, good.size() - 1)},
      {"otherKey", otherKey},
      {"markerOnly", u"QPROT1:"},
      {"tooShortForNonceAndTag", u"QPROT1:AAAA"},
      {"notBase64", u"QPROT1:" + std::u16string(body.size(), u'*')},
      {"blankInside", u"QPROT1: " + body.substr(1)},
      {"trailingBlank", good + u"    "},
      {"nonAscii", u"QPROT1:" + body.substr(0, body.size() - 4) + u"语语语语"},
  };
  // Each damaged or foreign value reads as empty rather than throwing, as long as the key itself
  // is usable.
  for (const Case& c : cases) EXPECT_EQ(protector.Unprotect(c.stored), u"") << c.what;
}

TEST_F(ProtectorTest, UnprotectWithoutAKeyFileReadsEmptyAndCreatesNone) {
  const std::u16string stored = UserTextProtector(KeyFile("other")).Protect(u"secret");
  const UserTextProtector protector(KeyFile());
  // With no key there is nothing to unprotect with, so the value reads as empty.
  EXPECT_EQ(protector.Unprotect(stored), u"");
  EXPECT_FALSE(fs::exists(KeyFile()));
  // Neither the key nor its folder is created by an Unprotect.
  EXPECT_FALSE(fs::exists(KeyFile().parent_path()));
}

TEST_F(ProtectorTest, KeyFileIsPrivateWhateverTheUmask) {
  // Umask 0277 would strip owner write and every group and other bit from whatever is created. The
  // key still ends at 0600 and its folder at 0700.
  const mode_t previous = ::umask(0277);
  const std::u16string stored = UserTextProtector(KeyFile()).Protect(u"secret");
  ::umask(previous);
  EXPECT_EQ(ModeOf(KeyFile()), 0600u);
  EXPECT_EQ(ModeOf(KeyFile().parent_path()), 0700u);
  // The key is 32 bytes, and no temporary file is left beside it.
  EXPECT_EQ(fs::file_size(KeyFile()), 32u);
  EXPECT_EQ(std::distance(fs::directory_iterator(KeyFile().parent_path()), fs::directory_iterator()), 1);
  // The first Protect both created the key and used it, so a fresh instance reads the value back.
  EXPECT_EQ(UserTextProtector(KeyFile()).Unprotect(stored), u"secret");
}

TEST_F(ProtectorTest, KeyIsMadeOnceAndSharedByEveryInstance) {
  const std::u16string stored = UserTextProtector(KeyFile()).Protect(u"secret");
  const std::string key = ReadBytes(KeyFile());
  const UserTextProtector later(KeyFile());
  const std::u16string again = later.Protect(u"other");
  // A second instance reuses the existing key and leaves its bytes unchanged.
  EXPECT_EQ(ReadBytes(KeyFile()), key);
  EXPECT_EQ(later.Unprotect(stored), u"secret");
  EXPECT_EQ(UserTextProtector(KeyFile()).Unprotect(again), u"other");
}

// Five rounds, each in a fresh folder, with eight threads all trying to create the key at once.
TEST_F(ProtectorTest, CreatorsRacingForTheKeyEndUpWithOneKey) {
  for (int round = 0; round < 5; ++round) {
    const fs::path keyFile = KeyFile("race" + std::to_string(round));
    std::vector<std::u16string> stored(8);
    std::vector<std::thread> creators;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      creators.emplace_back(
          [&, i] { stored[i] = UserTextProtector(keyFile).Protect(u"value " + std::u16string(1, u'0' + i)); });
    }
    for (std::thread& creator : creators) creator.join();
    const UserTextProtector reader(keyFile);
    for (std::size_t i = 0; i < stored.size(); ++i) {
      // Every thread's value unprotects with the one key left on disk, so no thread kept using a
      // key that another thread replaced.
      EXPECT_EQ(reader.Unprotect(stored[i]), u"value " + std::u16string(1, u'0' + i)) << round;
    }
    // Exactly one file remains in the folder, so no temporary file survives a lost race.
    EXPECT_EQ(std::distance(fs::directory_iterator(keyFile.parent_path()), fs::directory_iterator()), 1);
  }
}

TEST_F(ProtectorTest, ADamagedKeyFileIsKeptAndRefused) {
  fs::create_directories(KeyFile().parent_path());
  // The folder and file modes are correct, so only the 5-byte content, which is not a 32-byte key,
  // makes the key unusable.
  fs::permissions(KeyFile().parent_path(), fs::perms::owner_all);
  WriteBytes(KeyFile(), "short");
  fs::permissions(KeyFile(), fs::perms::owner_read | fs::perms::owner_write);
  const UserTextProtector protector(KeyFile());
  try {
    protector.Protect(u"secret");
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(), u"Cannot open file \"" + KeyFile().u16string() + u"\". The file holds no key");
  }
  // The damaged key is neither replaced nor deleted.
  EXPECT_EQ(ReadBytes(KeyFile()), "short");
}

// A key that others could have read or replaced protects nothing: every use
// of it fails, naming the file and the reason, and a protected value is kept
// (Unprotect throws) rather than read as empty. Plain values need no key.
struct UnusableKeyCase {
  const char* name;
  void (*spoil)(const fs::path& keyFile);
  std::u16string_view reason;
  // Defaults to false; the two chown cases set it, and the test skips them unless running as root.
  bool givesAway = false;  // hands a file to another user, which takes root
};

void PrintTo(const UnusableKeyCase& c, std::ostream* out) { *out << c.name; }

class UnusableKey : public ProtectorTest, public testing::WithParamInterface<UnusableKeyCase> {};

TEST_P(UnusableKey, IsRefusedForEveryUseAndLeftAsItWas) {
  if (GetParam().givesAway && ::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  // A good key and a value protected with it are made first, so only the spoiling step makes the
  // key unusable.
  const std::u16string stored = UserTextProtector(KeyFile()).Protect(u"secret");
  GetParam().spoil(KeyFile());
  // Read after spoiling, so the final check shows that the refusal rewrote nothing.
  const std::string keyBytes = ReadBytes(KeyFile());
  const UserTextProtector protector(KeyFile());
  const std::u16string expected =
      u"Cannot open file \"" + KeyFile().u16string() + u"\". " + std::u16string(GetParam().reason);
  // Protect and Unprotect of a protected value are each checked separately, and each must throw
  // the same message.
  for (const auto& use : {std::function<void()>([&] { protector.Protect(u"new secret"); }),
                          std::function<void()>([&] { protector.Unprotect(stored); })}) {
    try {
      use();
      ADD_FAILURE() << "no error";
    } catch (const UserFacingError& error) {
      EXPECT_EQ(ToUtf8(error.message()), ToUtf8(expected));
    }
  }
  // A plain value is returned without the key ever being touched, so even a spoiled key does not
  // block it.
  EXPECT_EQ(protector.Unprotect(u"plain"), u"plain");
  EXPECT_EQ(ReadBytes(KeyFile()), keyBytes);
}

constexpr std::u16string_view kFileReason =
    u"The file must belong to the user and be readable and writable by the user alone (mode 0600)";
constexpr std::u16string_view kFolderReason =
    u"Its folder must belong to the user and be open to the user alone (mode 0700)";

const UnusableKeyCase kUnusableKeyCases[] = {
    {"ReadableByOthers", [](const fs::path& key) { ::chmod(key.c_str(), 0644); }, kFileReason},
    {"OwnedByAnotherUser", [](const fs::path& key) { ASSERT_EQ(::chown(key.c_str(), 65534, 65534), 0); }, kFileReason,
     true},
    {"FolderOpenToOthers", [](const fs::path& key) { ::chmod(key.parent_path().c_str(), 0755); }, kFolderReason},
    {"FolderOfAnotherUser", [](const fs::path& key) { ASSERT_EQ(::chown(key.parent_path().c_str(), 65534, 65534), 0); },
     kFolderReason, true},
    // A link could lead to anyone's file: it is not followed, even to a good key.
    {"SymbolicLink",
     [](const fs::path& key) {
       // The real key moves beside the link, and the link points to it by a relative name. The
       // reason given is the system's text for ELOOP.
       fs::rename(key, key.parent_path() / "real.key");
       fs::create_symlink("real.key", key);
     },
     u"Too many levels of symbolic links"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnusableKey, testing::ValuesIn(kUnusableKeyCases),
                         [](const testing::TestParamInfo<UnusableKeyCase>& info) { return info.param.name; });

// What a use of the protector gives: the error's text, or "no error".
std::string ErrorOf(const std::function<void()>& use) {
  // Runs one use and turns its UserFacingError into UTF-8 text, or gives "no error" when nothing
  // was thrown.
  try {
    use();
  } catch (const UserFacingError& error) {
    return ToUtf8(error.message());
  }
  return "no error";
}

// A FIFO in the key's place once held the start until something wrote to it;
// a device has no key either. Each use fails at once, naming the reason.
TEST_F(ProtectorTest, AFifoOrADeviceInTheKeysPlaceFailsAtOnce) {
  // The value is protected while the key is still good, so the Unprotect below has a real
  // protected value to work on.
  const std::u16string stored = UserTextProtector(KeyFile()).Protect(u"secret");
  const fs::path key = KeyFile();
  // The FIFO is made with mode 0600, so permissions pass and only the file type is wrong.
  std::vector<std::function<void()>> spoilers = {[&key] { ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0); }};
  // Only root may make a device node: the null device's numbers.
  if (::geteuid() == 0) {
    spoilers.push_back([&key] { ASSERT_EQ(::mknod(key.c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0); });
  }
  for (const auto& spoil : spoilers) {
    // Removes whatever the previous spoiler left, so each spoiler starts from an empty path.
    fs::remove(key);
    spoil();
    const UserTextProtector protector(key);
    for (const auto& use : {std::function<void()>([&] { protector.Protect(u"new secret"); }),
                            std::function<void()>([&] { protector.Unprotect(stored); })}) {
      // The use runs on its own thread, so a use that blocks while opening the key can be timed
      // out here.
      std::future<std::string> error = std::async(std::launch::async, ErrorOf, use);
      // Bounds a use that waits for a writer, which this test then becomes
      // so that it ends; failing at once takes no time at all.
      if (error.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        // Opening the FIFO for writing without blocking lets a reader stuck in open return, so the
        // future and its thread can finish.
        ADD_FAILURE() << "the use waits in opening the key file";
        ::close(::open(key.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      }
      // Both the FIFO and the device end with the system's text for EINVAL.
      EXPECT_EQ(error.get(), ToUtf8(u"Cannot open file \"" + key.u16string() + u"\". Invalid argument"));
    }
  }
}

TEST_F(ProtectorTest, NewKeyIsNotMadeInAFolderOthersMayEnter) {
  fs::create_directories(KeyFile().parent_path());
  ::chmod(KeyFile().parent_path().c_str(), 0755);
  // An existing folder with mode 0755 is refused before any key is written.
  EXPECT_THROW(UserTextProtector(KeyFile()).Protect(u"secret"), UserFacingError);
  EXPECT_FALSE(fs::exists(KeyFile()));
}

TEST_F(ProtectorTest, AKeyPathThroughAFileFailsWithThePath) {
  WriteBytes(folder_ / "blocked", "a file where the folder would be");
  const fs::path keyFile = folder_ / "blocked" / "keys" / "protect.key";
  try {
    UserTextProtector(keyFile).Protect(u"secret");
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    // The error names the key file's full path, not the regular file in the way, and ends with the
    // system's text for ENOTDIR.
    EXPECT_EQ(error.message(), u"Cannot open file \"" + keyFile.u16string() + u"\". Not a directory");
  }
}

}  // namespace
}  // namespace quillora
