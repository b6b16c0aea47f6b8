/*
 * Checks QuotedPrintable, which encodes a UTF-16 form value as text ending in CRLF. Units above
 * U+00FF become "?". Controls, DEL, Latin-1 units above 0x7F and "=" become upper-case "=XX"
 * escapes. Long lines are cut with the soft break "=\r\n".
 */
#include "token/QuotedPrintable.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

struct QpCase {
  const char* what;
  std::u16string value;
  std::string encoded;
};

void PrintTo(const QpCase& c, std::ostream* out) { *out << c.what; }

// Build runs of one character for the line-length cases.
std::u16string Repeat(char16_t unit, std::size_t count) { return std::u16string(count, unit); }
std::string RepeatA(std::size_t count) { return std::string(count, 'a'); }

class QuotedPrintableCases : public testing::TestWithParam<QpCase> {};

TEST_P(QuotedPrintableCases, EncodesAsTheFormValue) {
  EXPECT_EQ(QuotedPrintable(GetParam().value), GetParam().encoded);
}

// A soft break follows once a line holds 70 encoded characters, even at the end of the value,
// which then leaves an empty final line. 69 "a" plus "=3D" reaches 72 before the break. A line's
// first "." is escaped, and so is a space or tab that ends the value, including right after a soft
// break.
INSTANTIATE_TEST_SUITE_P(
    Values, QuotedPrintableCases,
    testing::Values(QpCase{"grant", u"client_credentials", "client_credentials\r\n"},
                    QpCase{"lettersDigitsUnderscore", u"Ab09_z", "Ab09_z\r\n"},
                    QpCase{"printablePunctuation", u"~!?&\"", "~!?&\"\r\n"}, QpCase{"equalsSign", u"a=b", "a=3Db\r\n"},
                    QpCase{"leadingDot", u".ab", "=2Eab\r\n"}, QpCase{"innerDot", u"a.b", "a.b\r\n"},
                    QpCase{"trailingSpace", u"id ", "id=20\r\n"}, QpCase{"trailingTab", u"id\t", "id=09\r\n"},
                    QpCase{"onlySpace", u" ", "=20\r\n"}, QpCase{"innerBlanks", u"a b\tc", "a b\tc\r\n"},
                    QpCase{"controlsAndDel", u"\r\n\x7F", "=0D=0A=7F\r\n"},
                    QpCase{"latin1", u"\u00E9\u00FF\u0080", "=E9=FF=80\r\n"},
                    QpCase{"beyondLatin1", u"\u4E2D\u6587x", "??x\r\n"}, QpCase{"empty", u"", "\r\n"},
                    QpCase{"seventyBreaksAtTheEnd", Repeat(u'a', 70), RepeatA(70) + "=\r\n\r\n"},
                    QpCase{"seventyOneBreaks", Repeat(u'a', 71), RepeatA(70) + "=\r\na\r\n"},
                    QpCase{"dotAfterSoftBreak", Repeat(u'a', 70) + u".", RepeatA(70) + "=\r\n=2E\r\n"},
                    QpCase{"spaceAfterSoftBreak", Repeat(u'a', 70) + u" ", RepeatA(70) + "=\r\n=20\r\n"},
                    // The limit counts encoded characters: an escape may carry the line past 70.
                    QpCase{"escapeCrossesLimit", Repeat(u'a', 69) + u"==b", RepeatA(69) + "=3D=\r\n=3Db\r\n"},
                    QpCase{"longSecret", Repeat(u'k', 150),
                           std::string(70, 'k') + "=\r\n" + std::string(70, 'k') + "=\r\n" + std::string(10, 'k') +
                               "\r\n"}),
    [](const testing::TestParamInfo<QpCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
