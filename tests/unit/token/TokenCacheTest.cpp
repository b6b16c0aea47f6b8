/*
 * Checks loading and saving of set.dat through the TokenCacheTest fixture. LoadAt reads the file
 * at a scripted moment, SaveAt writes a token as of a moment, and WriteSetDat and ReadSetDat
 * handle the raw bytes. Loading decodes the text, takes the first token and time lines, and
 * converts the time before reading the clock. A token is restored only while the moment is before
 * the stored time, which a save sets 2419200 seconds after the moment.
 */
#include "token/TokenCache.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/codepage/TextDecoding.h"
#include "platform/error/UserFacingError.h"
#include "platform/protect/UserTextProtector.h"
#include "tests/unit/token/TokenCacheTest.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Produces big-endian UTF-16 by swapping each byte pair of the little-endian encoding, for files
// that start with FE FF.
std::string Utf16Be(std::u16string_view text) {
  std::string bytes = EncodeUtf16Le(text);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// An empty token means nothing was restored; an empty string means the time was valid but no
// usable token line was found.
struct LoadCase {
  const char* what;
  std::string file;
  LocalDateTime moment;
  std::optional<std::u16string> token;
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.what; }

class LoadCases : public TokenCacheTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCases, RestoresAValidTokenOnly) {
  WriteSetDat(GetParam().file);
  EXPECT_EQ(LoadAt(GetParam().moment), GetParam().token);
}

// A name matches regardless of case but is not trimmed, and only the first line with each name
// counts. The value after the first "=" is kept whole. A token stored in the clear is returned as
// it stands. "$DE4CF5C0" is 3729585600 in hex. A byte-order mark selects UTF-8 or either UTF-16
// order. Lines may end in CR, LF or CRLF, and a NUL ends the text.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadCases,
    testing::Values(
        LoadCase{"lastValidSecond", "token=abc\r\n" + kTime, kLastValidSecond, u"abc"},
        LoadCase{"expiryIsNotValid", "token=abc\r\n" + kTime, kExpiry, std::nullopt},
        LoadCase{"longExpired", "token=abc\r\n" + kTime, {2019, 1, 1, 0, 0, 0}, std::nullopt},
        LoadCase{"leadingSpacesInTime", "token=abc\r\ntime=   " + kExpiryTime + "\r\n", kLastValidSecond, u"abc"},
        LoadCase{"hexadecimalTime", "token=abc\r\ntime=$DE4CF5C0\r\n", kLastValidSecond, u"abc"},
        LoadCase{"namesInCapitals", "TOKEN=abc\r\nTIME=" + kExpiryTime + "\r\n", kLastValidSecond, u"abc"},
        LoadCase{"firstTimeLineCounts", "time=0\r\ntoken=abc\r\n" + kTime, kLastValidSecond, std::nullopt},
        LoadCase{"firstTokenLineCounts", "token=first\r\ntoken=second\r\n" + kTime, kLastValidSecond, u"first"},
        LoadCase{"plainHandWrittenToken", kTime + "token=24.6c5e.2592000\r\n", kLastValidSecond, u"24.6c5e.2592000"},
        LoadCase{"valueTakenWhole", "token= a=b \r\n" + kTime, kLastValidSecond, u" a=b "},
        LoadCase{"onlyATimeLine", kTime, kLastValidSecond, u""},
        LoadCase{"nameIsNotTrimmed", " token=abc\r\n" + kTime, kLastValidSecond, u""},
        LoadCase{"lineWithoutEqualsHasNoName", "token\r\n" + kTime, kLastValidSecond, u""},
        LoadCase{"utf8ByteOrderMark", "\xEF\xBB\xBFtoken=abc\r\n" + kTime, kLastValidSecond, u"abc"},
        LoadCase{"utf16LittleEndian", "\xFF\xFE" + EncodeUtf16Le(u"token=语音\r\ntime=3729585600\r\n"),
                 kLastValidSecond, u"语音"},
        LoadCase{"utf16BigEndian", "\xFE\xFF" + Utf16Be(u"token=语音\r\ntime=3729585600\r\n"), kLastValidSecond,
                 u"语音"},
        LoadCase{"loneCarriageReturns", "token=abc\rtime=" + kExpiryTime + "\r", kLastValidSecond, u"abc"},
        LoadCase{"loneLineFeedsNoFinalBreak", "token=abc\ntime=" + kExpiryTime, kLastValidSecond, u"abc"},
        LoadCase{"nulEndsTheText", kTime + "\0token=abc\r\n"s, kLastValidSecond, u""}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.what); });

struct FailureCase {
  const char* what;
  std::string file;
  std::u16string message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class LoadFailures : public TokenCacheTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailures, ThrowTheConversionErrorBeforeReadingTheClock) {
  WriteSetDat(GetParam().file);
  try {
    LoadAt(kLastValidSecond);
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(), GetParam().message);
  }
  // Zero readings show the time is converted before the clock is read, so a bad file fails the
  // same way at any moment.
  EXPECT_EQ(clock_.Readings(), 0u);
}

// As in the StrToInt64 cases, a trailing space or a value past the signed range is refused. A
// missing time line, or one cut off by a NUL, gives empty text. Bytes after a UTF-8 mark that are
// not UTF-8 fail with kNoMappingMessage.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadFailures,
    testing::Values(FailureCase{"trailingSpace", "token=abc\r\ntime=" + kExpiryTime + " \r\n",
                                u"'3729585600 ' is not a valid integer value"},
                    FailureCase{"noTimeLine", "token=abc\r\n", u"'' is not a valid integer value"},
                    FailureCase{"emptyFile", "", u"'' is not a valid integer value"},
                    FailureCase{"emptyTime", "time=\r\n", u"'' is not a valid integer value"},
                    FailureCase{"timeBeyond64Bits", "time=9223372036854775808\r\n",
                                u"'9223372036854775808' is not a valid integer value"},
                    FailureCase{"timeAfterNul", "\0time=3729585600\r\n"s, u"'' is not a valid integer value"},
                    FailureCase{"invalidUtf8AfterMark", "\xEF\xBB\xBFtime=\xFF\r\n", kNoMappingMessage}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

TEST_F(TokenCacheTest, NoFileRestoresNothing) {
  EXPECT_EQ(LoadAt(kLastValidSecond), std::nullopt);
  // A directory named set.dat counts as no file, not as an error.
  fs::create_directory(SetDat());
  EXPECT_EQ(LoadAt(kLastValidSecond), std::nullopt);
}

TEST_F(TokenCacheTest, SavedTokenIsProtectedAndExpiresAfter28Days) {
  SaveAt(kStored, u"24.6c5e1ff107f0e8bc.2592000");
  const std::string bytes = ReadSetDat();
  EXPECT_EQ(bytes.find("24.6c5e1ff107f0e8bc"), std::string::npos);
  ASSERT_TRUE(bytes.starts_with("token="));
  ASSERT_TRUE(bytes.ends_with("\r\n" + kTime));
  // Cuts out the protected form: 6 bytes of "token=" before it, and the CRLF plus the time line
  // after it.
  const std::string stored = bytes.substr(6, bytes.size() - 6 - 2 - kTime.size());
  EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](char c) { return c > ' ' && c < 0x7F; }));
  // Every byte is printable ASCII, so widening byte by byte rebuilds the protected text.
  const std::u16string protectedForm(stored.begin(), stored.end());
  EXPECT_TRUE(UserTextProtector::IsProtected(protectedForm));
  EXPECT_EQ(Protector().Unprotect(protectedForm), u"24.6c5e1ff107f0e8bc.2592000");

  EXPECT_EQ(LoadAt(kLastValidSecond), u"24.6c5e1ff107f0e8bc.2592000");
  EXPECT_EQ(LoadAt(kExpiry), std::nullopt);
}

TEST_F(TokenCacheTest, EmptyTokenReplacesTheWholeFileWithATimeLine) {
  WriteSetDat("token=old\r\nother=kept?\r\ntime=1\r\n");
  // Saving an empty token drops every other line, and loading then gives an empty token rather
  // than none.
  SaveAt(kStored, u"");
  EXPECT_EQ(ReadSetDat(), kTime);
  EXPECT_EQ(LoadAt(kLastValidSecond), u"");
}

TEST_F(TokenCacheTest, TimeIsPlainDecimalWithASignOnlyWhenNegative) {
  // The stored time is the moment's seconds plus 2419200: day zero gives 2419200, and −3155500800
  // + 2419200 gives −3153081600.
  SaveAt({1899, 12, 30, 0, 0, 0}, u"");
  EXPECT_EQ(ReadSetDat(), "time=2419200\r\n");
  SaveAt({1800, 1, 1, 0, 0, 0}, u"");
  EXPECT_EQ(ReadSetDat(), "time=-3153081600\r\n");
}

TEST_F(TokenCacheTest, TokenThatCannotBeUnprotectedReadsAsEmpty) {
  // Protected with a key kept in another file, so the fixture's protector cannot unprotect it.
  const std::u16string foreign = UserTextProtector(folder_ / "other" / "protect.key").Protect(u"secret");
  WriteSetDat("token=" + std::string(foreign.begin(), foreign.end()) + "\r\n" + kTime);
  EXPECT_EQ(LoadAt(kLastValidSecond), u"");
}

// set.dat is read to a limit of its own: a file beyond it restores no token
// whatever it holds, shows nothing and reads no clock.
TEST_F(TokenCacheTest, AFileBeyondItsLimitReadsAsNoToken) {
  const std::string lines = "token=abc\r\n" + kTime;
  // Newline padding makes the file exactly kMaxTokenCacheFileSize bytes long.
  WriteSetDat(lines + std::string(kMaxTokenCacheFileSize - lines.size(), '\n'));
  EXPECT_EQ(LoadAt(kLastValidSecond), u"abc") << "a file of the limit is read";
  // Saved so the next check can show that the oversized file reads no clock.
  const std::size_t readings = clock_.Readings();
  // One byte past the limit: the load gives an empty token although the lines are unchanged.
  WriteSetDat(lines + std::string(kMaxTokenCacheFileSize - lines.size() + 1, '\n'));
  EXPECT_EQ(LoadAt(kLastValidSecond), u"");
  EXPECT_EQ(clock_.Readings(), readings);
}

}  // namespace
}  // namespace quillora
