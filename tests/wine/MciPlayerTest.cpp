// The MCI player module, loaded through its one entry as the program loads it.
// Wine has no sound device here, so a playable file may fail to open too: the
// cases hold for either outcome of that open and test what must always be so.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "ui/AudioPlayer.h"
#include "tests/support/files/ScratchFolder.h"

class QObject;

namespace quillora {
namespace {

using MakePlayer = AudioPlayer* (*)(QObject*);

std::unique_ptr<AudioPlayer> LoadPlayer() {
  const HMODULE module = LoadLibraryW(QUILLORA_MEDIA_MODULE);
  if (!module) return nullptr;
  const auto make =
      reinterpret_cast<MakePlayer>(reinterpret_cast<void*>(GetProcAddress(module, "quillora_make_audio_player")));
  return make ? std::unique_ptr<AudioPlayer>(make(nullptr)) : nullptr;
}

using MciPlayer = ScratchFolderTest;

TEST_F(MciPlayer, PlayBeforeAnyOpenFails) {
  const auto player = LoadPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_THROW(player->Play(), std::runtime_error);
  player->Stop();  // nothing open: nothing to stop, and no failure
}

TEST_F(MciPlayer, AFileThatCannotBeOpenedFailsWithTheSystemsTextAndLeavesNothingOpen) {
  const auto player = LoadPlayer();
  ASSERT_NE(player, nullptr);
  const std::filesystem::path kUnopenable[] = {folder_ / "missing.mp3",
                                               std::filesystem::path(QUILLORA_FIXTURES) / "not-audio.mp3"};
  for (const auto& file : kUnopenable) {
    try {
      player->Open(file);
      ADD_FAILURE() << file << " opened";
    } catch (const std::runtime_error& error) {
      EXPECT_STRNE(error.what(), "") << file;
    }
    EXPECT_THROW(player->Play(), std::runtime_error) << file;
  }
}

TEST_F(MciPlayer, OpeningAgainClosesTheFileOpenBefore) {
  const auto player = LoadPlayer();
  ASSERT_NE(player, nullptr);
  const auto audio = folder_ / "audio.mp3";
  std::filesystem::copy_file(std::filesystem::path(QUILLORA_FIXTURES) / "hello.mp3", audio);
  bool opened = true;
  try {
    player->Open(audio);
    player->Play();
  } catch (const std::runtime_error&) {
    opened = false;  // no device for MP3 on this machine
  }
  // A failed second open leaves nothing open, so the first file is free.
  EXPECT_THROW(player->Open(folder_ / "missing.mp3"), std::runtime_error);
  EXPECT_THROW(player->Play(), std::runtime_error);
  std::error_code error;
  EXPECT_TRUE(std::filesystem::remove(audio, error)) << error.message() << (opened ? " (opened)" : "");
}

}  // namespace
}  // namespace quillora
