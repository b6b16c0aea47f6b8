/*
 * Tests ParseWireCase and WireCaseFiles, the loader that the wire tests build on. ParseWireCase
 * turns a case text of tagged sections into a WireCase: TLS and reply pacing for the fake service,
 * client limits, timeouts and builder inputs, the exact request and reply bytes, and the expected
 * result. Table tests pin down how reply lines become bytes and which malformed texts are refused
 * with a message naming the place. The last test checks which folder entries count as case files
 * and their order.
 */
#include "tests/support/wire/WireCase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>

namespace quillora::wire {
namespace {

// One reply-section text and the bytes it must become; the label names the generated test.
struct DataCase {
  const char* label;
  std::string_view text;  // the lines of a <reply> section
  std::string bytes;
};

// Lets gtest name a failing parameter by its label instead of printing its raw bytes.
void PrintTo(const DataCase& c, std::ostream* out) { *out << c.label; }

class ReplyData : public ::testing::TestWithParam<DataCase> {};

TEST_P(ReplyData, BecomesTheseBytes) {
  // Wraps the lines in a <reply> section, so each table entry must end in a newline.
  const std::string text = "<reply>\n" + std::string(GetParam().text) + "</reply>\n";
  EXPECT_EQ(ParseWireCase(text, "case").reply.bytes, GetParam().bytes);
}

// For example, "EscapedThenLoneBackslashJoins" is a, an escaped backslash and a lone one: the
// escape yields one "\" and the lone one joins away the line end, leaving "a\" with no CR LF. In
// "Repeat", "<%repeat[3 x ab\x21]%>" gives "ab!" three times inside the angle brackets.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReplyData,
    ::testing::Values(DataCase{"LfBecomesCrLf", "a\nb\n", "a\r\nb\r\n"},
                      DataCase{"CrLfStaysCrLf", "a\r\nb\r\n", "a\r\nb\r\n"}, DataCase{"EmptyLineIsCrLf", "\n", "\r\n"},
                      DataCase{"LoneBackslashJoins", "ab\\\ncd\\\n", "abcd"},
                      DataCase{"EscapedBackslashAtEndDoesNotJoin", "a\\\\\n", "a\\\r\n"},
                      DataCase{"EscapedThenLoneBackslashJoins", "a\\\\\\\n", "a\\"},
                      DataCase{"Escapes", "\\r\\n\\t\\x00\\xfF\\\n", std::string("\r\n\t\0\xff", 5)},
                      DataCase{"Repeat", "<%repeat[3 x ab\\x21]%>\\\n", "<ab!ab!ab!>"},
                      DataCase{"PercentAloneIsText", "%E4%BD 100%\\\n", "%E4%BD 100%"},
                      DataCase{"RawUtf8PassesThrough", "\xE4\xBD\xA0\\\n", "\xE4\xBD\xA0"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WireCaseParse, ReadsEverySection) {
  // The <info> text is free, so "<even>" inside it is not taken as a section; "pieces 4 20" should
  // give 4-byte pieces and a 20 ms pause.
  const WireCase parsed = ParseWireCase(
      "# a comment\n"
      "<info>\nfree text, <even> this\n</info>\n"
      "<servercmd>\ntls 1.1 1.3\ncertificate expired\npieces 4 20\nafter no-close-notify\n</servercmd>\n"
      "<client>\nmax-body 99\nconnect-timeout 1200\nread-timeout 300\n</client>\n"
      "<request>\nGET / HTTP/1.1\n\n</request>\n"
      "<reply>\nHTTP/1.1 200 OK\n\nbody\\\n</reply>\n"
      "<result>\nreply 201\ncontent-type text/plain; charset=utf-8\n</result>\n"
      "<body>\nbody\\\n</body>\n",
      "every");
  EXPECT_EQ(parsed.name, "every");
  EXPECT_EQ(parsed.service.minVersion, TlsVersion::V1_1);
  EXPECT_EQ(parsed.service.maxVersion, TlsVersion::V1_3);
  EXPECT_EQ(parsed.service.certificate, CertificateKind::Expired);
  EXPECT_FALSE(parsed.closedPort);
  EXPECT_EQ(parsed.reply.pieceSize, 4u);
  EXPECT_EQ(parsed.reply.pause, std::chrono::milliseconds(20));
  EXPECT_EQ(parsed.reply.after, AfterReply::CloseWithoutNotify);
  EXPECT_EQ(parsed.client.maxBody, 99u);
  // "max-body" sets only the limit; "cut-body" in the next test also sets cutBody.
  EXPECT_FALSE(parsed.client.cutBody);
  EXPECT_EQ(parsed.client.timeouts.connect, std::chrono::milliseconds(1200));
  EXPECT_EQ(parsed.client.timeouts.read, std::chrono::milliseconds(300));
  EXPECT_EQ(parsed.request, "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(parsed.reply.bytes, "HTTP/1.1 200 OK\r\n\r\nbody");
  ASSERT_TRUE(parsed.result);
  EXPECT_FALSE(parsed.result->failure);
  EXPECT_EQ(parsed.result->status, 201);
  EXPECT_EQ(parsed.result->contentType, "text/plain; charset=utf-8");
  EXPECT_EQ(parsed.result->body, "body");
  EXPECT_FALSE(parsed.result->cut);
}

TEST(WireCaseParse, ReadsACuttingLimitAndACutBody) {
  const WireCase parsed =
      ParseWireCase("<client>\ncut-body 12\n</client>\n<result>\nreply 200\ncut\n</result>\n", "cut");
  EXPECT_EQ(parsed.client.maxBody, 12u);
  EXPECT_TRUE(parsed.client.cutBody);
  // BodyLimit() yields a function of the content type; here every type gets the limit of 12 with
  // cutting on.
  EXPECT_EQ(parsed.client.BodyLimit()("audio/mp3"), (http::BodyLimit{12, true}));
  ASSERT_TRUE(parsed.result);
  EXPECT_TRUE(parsed.result->cut);
}

TEST(WireCaseParse, ReadsBuilderInputsAndWhatTheProgramMakesOfTheReply) {
  // A value starts after the first blank, so "app-id  a\x20" keeps a leading blank and gets its
  // trailing one from the escape. A literal trailing blank is refused. A setting with no value
  // gives an empty input, and escapes and %repeat apply to inputs as well.
  const WireCase token = ParseWireCase(
      "<client>\nread-timeout 300\napp-id  a\\x20\nsecret-key\ntext \xE4\xBD\xA0\\r\\n%repeat[2 x b]%\n</client>\n"
      "<result>\nreply 200\ntoken 24.a b\nlogged {\"access_token\":\"****\"}\n</result>\n",
      "token");
  EXPECT_EQ(token.client.timeouts.read, std::chrono::milliseconds(300));
  EXPECT_EQ(token.inputs, (std::map<std::string, std::string>{
                              {"app-id", " a "}, {"secret-key", ""}, {"text", "\xE4\xBD\xA0\r\nbb"}}));
  ASSERT_TRUE(token.result);
  EXPECT_EQ(token.result->token, "24.a b");
  EXPECT_FALSE(token.result->noAccessToken);
  EXPECT_EQ(token.result->logged, "{\"access_token\":\"****\"}");

  // "service-error" takes its first word as errNo and the rest of the line as errMsg.
  const WireCase error =
      ParseWireCase("<result>\nreply 200\nservice-error 502 access token invalid\n</result>\n", "error");
  ASSERT_TRUE(error.result && error.result->serviceError);
  EXPECT_EQ(error.result->serviceError->errNo, "502");
  EXPECT_EQ(error.result->serviceError->errMsg, "access token invalid");
  EXPECT_FALSE(error.result->audio);
  EXPECT_TRUE(ParseWireCase("<result>\nreply 204\naudio\n</result>\n", "audio").result->audio);
  EXPECT_TRUE(ParseWireCase("<result>\nreply 200\nno-access-token\n</result>\n", "none").result->noAccessToken);
}

TEST(WireCaseParse, DefaultsWhenSectionsAreMissing) {
  // Without other sections, both TLS bounds are 1.2, the certificate is trusted, the service
  // closes after its reply and the read timeout is 15000 ms. "failure status 302" gives the Status
  // kind and the status.
  const WireCase parsed = ParseWireCase("<result>\nfailure status 302\n</result>\n", "minimal");
  EXPECT_EQ(parsed.service.minVersion, TlsVersion::V1_2);
  EXPECT_EQ(parsed.service.maxVersion, TlsVersion::V1_2);
  EXPECT_EQ(parsed.service.certificate, CertificateKind::Trusted);
  EXPECT_EQ(parsed.reply.after, AfterReply::Close);
  EXPECT_EQ(parsed.client.timeouts.read, std::chrono::milliseconds(15000));
  ASSERT_TRUE(parsed.result);
  EXPECT_TRUE(parsed.result->failure);
  EXPECT_EQ(parsed.result->kind, http::FailureKind::Status);
  EXPECT_EQ(parsed.result->status, 302);
  EXPECT_FALSE(parsed.result->contentType);
  // A case without <result> has no expected outcome at all.
  EXPECT_FALSE(ParseWireCase("<request>\nx\n</request>\n", "no result").result);
}

struct BadCase {
  const char* label;
  std::string_view text;
  // The message only needs to contain this text, not equal it.
  std::string_view message;  // part of the error
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.label; }

class BadWireCase : public ::testing::TestWithParam<BadCase> {};

// Only std::runtime_error counts as a refusal; any other exception escapes and fails the test.
TEST_P(BadWireCase, IsRefusedNamingTheLine) {
  try {
    ParseWireCase(GetParam().text, "bad");
    FAIL() << "accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadWireCase,
    ::testing::Values(BadCase{"TextOutsideSections", "\nstray\n", "bad.case line 2"},
                      BadCase{"UnknownSection", "<replies>\n</replies>\n", "unknown section"},
                      BadCase{"UnclosedSection", "<reply>\nabc\n", "not closed"},
                      BadCase{"SecondReply", "<reply>\n</reply>\n<reply>\n</reply>\n", "second <reply>"},
                      BadCase{"UnknownEscape", "<reply>\n\\q\n</reply>\n", "line 2: unknown escape"},
                      BadCase{"ShortHexEscape", "<reply>\n\\x4\n</reply>\n", "two hex digits"},
                      BadCase{"UnclosedRepeat", "<reply>\n%repeat[3 x a\n</reply>\n", "without ]%"},
                      BadCase{"UnknownServerCommand", "<servercmd>\nlisten\n</servercmd>\n", "unknown server"},
                      BadCase{"UnknownVersion", "<servercmd>\ntls 1.0 1.2\n</servercmd>\n", "unknown value: 1.0"},
                      BadCase{"BadNumber", "<client>\nread-timeout 3s\n</client>\n", "not a number: 3s"},
                      BadCase{"UnknownFailure", "<result>\nfailure broken\n</result>\n", "unknown value"},
                      BadCase{"BodyWithoutResult", "<body>\nx\n</body>\n", "<body> without <result>"},
                      BadCase{"ValueEndsInBlank", "<client>\napp-id a \n</client>\n", "ends in a blank"},
                      BadCase{"SecondInput", "<client>\nhost a\nhost b\n</client>\n", "second host"},
                      BadCase{"UnknownInput", "<client>\nappid a\n</client>\n", "unknown client setting"},
                      BadCase{"FailureWithToken", "<result>\nfailure status 401\ntoken a\n</result>\n",
                              "a failure has no token"},
                      BadCase{"FailureCut", "<result>\nfailure too-large\ncut\n</result>\n", "no body to cut"}),
    [](const auto& info) { return std::string(info.param.label); });

// Only regular files ending in ".case" are listed, sorted by name. The directory "d.case" and
// "b.txt" are left out, and files written in the order c, b, a come back as a, c.
TEST(WireCaseFiles, ListsTheCaseFilesOfTheFolderInOrder) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "wire-case-files";
  // Clears anything left by an earlier run before the folder is rebuilt.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "d.case");
  for (const char* name : {"c.case", "b.txt", "a.case"}) std::ofstream(folder / name) << "x";
  EXPECT_EQ(WireCaseFiles(folder), (std::vector{folder / "a.case", folder / "c.case"}));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillora::wire
