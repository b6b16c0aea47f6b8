/*
 * Checks StrToInt64, which turns text into a 64-bit integer or refuses it with an empty optional.
 * The Accepted suite covers decimal text and hexadecimal text with a "$", "x", "X", "0x" or "0X"
 * prefix, after optional leading spaces and one sign. The Refused suite covers malformed shapes
 * and values that do not fit.
 */
#include "token/Int64Conversion.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillora {
namespace {

// Bounds for the cases at both ends of the decimal range.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct ConversionCase {
  const char* what;
  std::u16string text;
  std::optional<std::int64_t> value;
};

void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.what; }

class StrToInt64Cases : public testing::TestWithParam<ConversionCase> {};

TEST_P(StrToInt64Cases, ConvertsOrFails) { EXPECT_EQ(StrToInt64(GetParam().text), GetParam().value); }

// Decimal text must fit the signed range, but hexadecimal text is read as a 64-bit pattern:
// "$FFFFFFFFFFFFFFFF" is -1 and "$8000000000000000" is kMin. The sign applies after the pattern is
// read, so "-$8000000000000000" negates kMin and wraps back to kMin. Leading zeros do not count
// toward the 16 hex digits.
INSTANTIATE_TEST_SUITE_P(
    Accepted, StrToInt64Cases,
    testing::Values(ConversionCase{"zero", u"0", 0}, ConversionCase{"expiry", u"3729585600", 3729585600},
                    ConversionCase{"leadingSpaces", u"   42", 42}, ConversionCase{"plus", u"+7", 7},
                    ConversionCase{"minus", u"-7", -7}, ConversionCase{"minusZero", u"-0", 0},
                    ConversionCase{"leadingZeros", u"007", 7}, ConversionCase{"largest", u"9223372036854775807", kMax},
                    ConversionCase{"smallest", u"-9223372036854775808", kMin}, ConversionCase{"dollar", u"$FF", 255},
                    ConversionCase{"lowerHexDigits", u"$ff", 255}, ConversionCase{"x", u"xA", 10},
                    ConversionCase{"capitalX", u"XA", 10}, ConversionCase{"zeroX", u"0x1f", 31},
                    ConversionCase{"zeroCapitalX", u"0X1F", 31}, ConversionCase{"spacesSignAndHex", u"  -0x10", -16},
                    ConversionCase{"plusHex", u"+$10", 16}, ConversionCase{"signAppliesToPattern", u"-$1", -1},
                    ConversionCase{"allOnesPattern", u"$FFFFFFFFFFFFFFFF", -1},
                    ConversionCase{"largestPattern", u"$7FFFFFFFFFFFFFFF", kMax},
                    ConversionCase{"signBitPattern", u"$8000000000000000", kMin},
                    ConversionCase{"negatedSignBitWraps", u"-$8000000000000000", kMin},
                    ConversionCase{"leadingZerosNotSignificant", u"$00000000000000000001", 1}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.what); });

// Only the plain space is skipped, and only in front. A tab, a no-break space, a trailing or inner
// space, and a space after the sign or prefix are all refused. Non-ASCII digits, fractions and
// exponents are refused, and hex digits need a prefix. A 17th significant hex digit, or a decimal
// value one past either bound, counts as overflow.
INSTANTIATE_TEST_SUITE_P(
    Refused, StrToInt64Cases,
    testing::Values(
        ConversionCase{"empty", u"", std::nullopt}, ConversionCase{"spacesOnly", u"   ", std::nullopt},
        ConversionCase{"loneMinus", u"-", std::nullopt}, ConversionCase{"lonePlus", u"+", std::nullopt},
        ConversionCase{"loneDollar", u"$", std::nullopt}, ConversionCase{"loneX", u"x", std::nullopt},
        ConversionCase{"loneZeroX", u"0x", std::nullopt}, ConversionCase{"signAndLonePrefix", u"-$", std::nullopt},
        ConversionCase{"trailingSpace", u"12 ", std::nullopt}, ConversionCase{"spaceInside", u"1 2", std::nullopt},
        ConversionCase{"spaceAfterSign", u"- 5", std::nullopt},
        ConversionCase{"spaceAfterPrefix", u"$ 1", std::nullopt}, ConversionCase{"leadingTab", u"\t5", std::nullopt},
        ConversionCase{"leadingNoBreakSpace", u"\u00A05", std::nullopt},
        ConversionCase{"twoSigns", u"+-5", std::nullopt}, ConversionCase{"signAfterPrefix", u"0x-5", std::nullopt},
        ConversionCase{"letterAfterDigits", u"12a", std::nullopt}, ConversionCase{"fraction", u"1.5", std::nullopt},
        ConversionCase{"exponent", u"1e3", std::nullopt}, ConversionCase{"notAHexDigit", u"$G", std::nullopt},
        ConversionCase{"hexDigitsWithoutPrefix", u"FF", std::nullopt},
        ConversionCase{"fullWidthDigits", u"\uFF11\uFF12", std::nullopt},
        ConversionCase{"oneAboveLargest", u"9223372036854775808", std::nullopt},
        ConversionCase{"oneBelowSmallest", u"-9223372036854775809", std::nullopt},
        ConversionCase{"twoToThe64", u"18446744073709551616", std::nullopt},
        ConversionCase{"seventeenSignificantHexDigits", u"$10000000000000000", std::nullopt}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
