/*
 * Pins the exact bytes of the token request. MakeBoundary turns a date and time into eight dashes
 * followed by fixed-width digits. BuildTokenRequest puts grant_type, client_id and client_secret
 * into a multipart form under that boundary, with each value quoted-printable encoded.
 * Content-Length is checked both against a full fixed request and against the size of the body
 * that was actually built.
 */
#include "token/TokenRequestBody.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

TEST(MakeBoundary, WritesMonthDayYearTimeAndMilliseconds) {
  // The digits are month, day, two-digit year, hour, minute, second and milliseconds. 2009-12-31
  // 23:59:58.007 gives 12 31 09 23 59 58 007, with the milliseconds padded to three digits.
  EXPECT_EQ(MakeBoundary({2018, 2, 7, 12, 0, 0, 0}), "--------020718120000000");
  EXPECT_EQ(MakeBoundary({2009, 12, 31, 23, 59, 58, 7}), "--------123109235958007");
}

constexpr char kBoundary[] = "--------020718120000000";

TEST(BuildTokenRequest, WritesTheWholeRequest) {
  // In the body, each part line adds two dashes before the header's boundary, and the last one
  // adds "--" after it. The secret "a=b " comes out as "a=3Db=20", with both the '=' and the
  // trailing blank encoded.
  const std::string expected =
      "POST /oauth/2.0/token HTTP/1.0\r\n"
      "Connection: keep-alive\r\n"
      "Content-Type: multipart/form-data; boundary=--------020718120000000\r\n"
      "Content-Length: 524\r\n"
      "Host: aip.baidubce.com\r\n"
      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
      "\r\n"
      "----------020718120000000\r\n"
      "Content-Disposition: form-data; name=\"grant_type\"\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n"
      "client_credentials\r\n"
      "----------020718120000000\r\n"
      "Content-Disposition: form-data; name=\"client_id\"\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n"
      "10720539\r\n"
      "----------020718120000000\r\n"
      "Content-Disposition: form-data; name=\"client_secret\"\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n"
      "a=3Db=20\r\n"
      "----------020718120000000--\r\n";
  EXPECT_EQ(BuildTokenRequest("aip.baidubce.com", kBoundary, u"10720539", u"a=b "), expected);
}

TEST(BuildTokenRequest, EmptyCredentialsAreSentAsEmptyLines) {
  // Empty credentials still get their part, with an empty value line; no part is skipped.
  const std::string request = BuildTokenRequest("h", kBoundary, u"", u"");
  const std::string tail =
      "name=\"client_id\"\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n"
      "\r\n"
      "----------020718120000000\r\n"
      "Content-Disposition: form-data; name=\"client_secret\"\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n"
      "\r\n"
      "----------020718120000000--\r\n";
  EXPECT_TRUE(request.ends_with(tail)) << request;
}

TEST(BuildTokenRequest, ContentLengthCountsTheBodyBytes) {
  // Non-ASCII characters and 100 '=' signs, each of which grows when encoded, make the byte count
  // differ from the UTF-16 length of the inputs. The +4 skips the blank line's CR LF CR LF, +16
  // skips "Content-Length: ", and stoul stops at the CR.
  const std::string request = BuildTokenRequest("h", kBoundary, u"\u4E2D\u00E9 ", std::u16string(100, u'='));
  const std::size_t bodyStart = request.find("\r\n\r\n") + 4;
  const std::size_t lengthAt = request.find("Content-Length: ") + 16;
  EXPECT_EQ(std::stoul(request.substr(lengthAt)), request.size() - bodyStart);
}

}  // namespace
}  // namespace quillora
