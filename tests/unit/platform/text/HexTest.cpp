/*
 * Checks that HexDigitValue reads 0 to 9, A to F and a to f as 0 to 15 and gives -1 for anything
 * else, including look-alike digits outside ASCII. It also checks that AppendUpperHex appends two
 * uppercase digits per byte, and that those digits read back to the byte.
 */
#include "platform/text/Hex.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

TEST(HexDigitValue, ReadsBothCasesAndNothingElse) {
  const struct {
    char16_t unit;
    int value;
  } kCases[] = {
      {u'0', 0},  {u'9', 9},       {u'A', 10},      {u'F', 15},      {u'a', 10}, {u'f', 15},
      {u'/', -1}, {u':', -1},      {u'@', -1},      {u'G', -1},      {u'`', -1}, {u'g', -1},
      {u' ', -1}, {u'\uFF10', -1}, {u'\uFF21', -1}, {u'\u0660', -1},  // full-width digit and letter, Arabic-Indic zero
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(HexDigitValue(c.unit), c.value) << static_cast<int>(c.unit);
    // Only units below 0x80 keep their value when narrowed to char.
    if (c.unit < 0x80) {
      EXPECT_EQ(HexDigitValue(static_cast<char>(c.unit)), c.value) << static_cast<int>(c.unit);
    }
  }
}

TEST(AppendUpperHex, WritesTwoUpperCaseDigitsAfterWhatIsThere) {
  const struct {
    unsigned char byte;
    const char* digits;
  } kCases[] = {{0x00, "00"}, {0x0F, "0F"}, {0x10, "10"}, {0x9A, "9A"}, {0xAB, "AB"}, {0xFF, "FF"}};
  for (const auto& c : kCases) {
    // The leading % shows that the digits are appended, not written over the string.
    std::string out = "%";
    AppendUpperHex(out, c.byte);
    EXPECT_EQ(out, std::string("%") + c.digits) << int{c.byte};
  }
}

TEST(AppendUpperHex, ReadsBackThroughHexDigitValue) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string out;
    AppendUpperHex(out, static_cast<unsigned char>(byte));
    ASSERT_EQ(out.size(), 2u);
    // For 0x9A the digits are 9 and A: 9 * 16 + 10 = 154.
    EXPECT_EQ(HexDigitValue(out[0]) * 16 + HexDigitValue(out[1]), byte);
  }
}

}  // namespace
}  // namespace quillora
