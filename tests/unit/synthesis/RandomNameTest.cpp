#include "synthesis/RandomName.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/codepage/Utf.h"

namespace quillora {
namespace {

TEST(MakeRandomName, IsThirtyLettersAndDiffersFromCallToCall) {
  const std::u16string first = MakeRandomName();
  const std::u16string second = MakeRandomName();
  EXPECT_THAT(ToUtf8(first), testing::MatchesRegex("[A-Za-z]{30}"));
  EXPECT_THAT(ToUtf8(second), testing::MatchesRegex("[A-Za-z]{30}"));
  EXPECT_NE(first, second);
}

TEST(MakeRandomName, DrawsFromBothCases) {
  std::u16string letters;
  for (int i = 0; i < 20; ++i) letters += MakeRandomName();
  EXPECT_NE(letters.find_first_of(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::u16string::npos);
  EXPECT_NE(letters.find_first_of(u"abcdefghijklmnopqrstuvwxyz"), std::u16string::npos);
}

}  // namespace
}  // namespace quillora
