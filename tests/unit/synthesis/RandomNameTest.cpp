#include "synthesis/RandomName.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/codepage/Utf.h"

namespace quillora {
namespace {

constexpr std::u16string_view kUpper = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::u16string_view kLower = u"abcdefghijklmnopqrstuvwxyz";

// Written out rather than as a regular expression: GoogleTest's own on
// Windows knows no bracket expressions.
bool IsThirtyLetters(std::u16string_view name) {
  return name.size() == 30 &&
         name.find_first_not_of(std::u16string(kUpper) + std::u16string(kLower)) == std::u16string_view::npos;
}

TEST(MakeRandomName, IsThirtyLettersAndDiffersFromCallToCall) {
  const std::u16string first = MakeRandomName();
  const std::u16string second = MakeRandomName();
  EXPECT_TRUE(IsThirtyLetters(first)) << ToUtf8(first);
  EXPECT_TRUE(IsThirtyLetters(second)) << ToUtf8(second);
  EXPECT_NE(first, second);
}

TEST(MakeRandomName, DrawsFromBothCases) {
  std::u16string letters;
  for (int i = 0; i < 20; ++i) letters += MakeRandomName();
  EXPECT_NE(letters.find_first_of(kUpper), std::u16string::npos);
  EXPECT_NE(letters.find_first_of(kLower), std::u16string::npos);
}

}  // namespace
}  // namespace quillora
