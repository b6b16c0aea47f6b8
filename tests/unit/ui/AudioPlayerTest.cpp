/*
 * Drives OpenAndPlay through a gmock AudioPlayer. Open must come before Play. An exception from
 * either call, whether a std exception or not, stays inside OpenAndPlay, and a failed Open means
 * Play is never called.
 */
#include "ui/AudioPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace quillora {
namespace {

using testing::Throw;

// The piece methods are mocked only so that every override exists. These tests set no expectations
// on them.
class MockAudioPlayer : public AudioPlayer {
 public:
  MOCK_METHOD(void, Open, (const std::filesystem::path&), (override));
  MOCK_METHOD(void, Play, (), (override));
  MOCK_METHOD(void, Stop, (), (override));
  MOCK_METHOD(void, OpenPieces, (const std::filesystem::path&, std::uint64_t), (override));
  MOCK_METHOD(void, PiecesReach, (std::uint64_t), (override));
  MOCK_METHOD(void, EndPieces, (), (override));
};

const std::filesystem::path kFile = "/tmp/ABCDEFGHIJKLMNOPQRSTUVWXYZabcd.mp3";

TEST(OpenAndPlay, OpensTheFileThenPlays) {
  MockAudioPlayer player;
  // Makes a Play before Open fail the test.
  testing::InSequence order;
  EXPECT_CALL(player, Open(kFile));
  EXPECT_CALL(player, Play());
  OpenAndPlay(player, kFile);
}

TEST(OpenAndPlay, AFailedOpenPlaysNothingAndReportsNothing) {
  MockAudioPlayer player;
  EXPECT_CALL(player, Open(kFile)).WillOnce(Throw(std::runtime_error("not playable")));
  EXPECT_CALL(player, Play()).Times(0);
  EXPECT_NO_THROW(OpenAndPlay(player, kFile));
}

TEST(OpenAndPlay, AFailedPlayReportsNothing) {
  MockAudioPlayer player;
  EXPECT_CALL(player, Open(kFile));
  // A thrown int checks that exceptions outside the std::exception family are caught too.
  EXPECT_CALL(player, Play()).WillOnce(Throw(42));
  EXPECT_NO_THROW(OpenAndPlay(player, kFile));
}

}  // namespace
}  // namespace quillora
