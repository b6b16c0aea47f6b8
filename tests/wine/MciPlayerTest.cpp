// The MCI player module, loaded through its one entry as the program loads it.
// ctest gives these tests a sound server of their own (tests/support/sound),
// but Wine may still have no sound device, so a playable file may fail to open
// too: the cases hold for either outcome of that open and test what must
// always be so, and what holds only where it plays, only there.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "synthesis/TempAudio.h"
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

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

using MciPlayer = ScratchFolderTest;

// The files directly in the folder, by name, with what they hold.
std::map<std::u16string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::u16string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().u16string()] = ReadWholeFile(entry.path());
  return files;
}

std::vector<std::u16string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::u16string> names;
  for (const auto& [name, content] : FilesIn(folder)) names.push_back(name);
  return names;
}

// Dispatches this thread's messages, as the window's event loop does, until
// the condition holds; false when it still does not after a minute.
bool PumpUntil(const std::function<bool()>& condition) {
  const ULONGLONG giveUp = GetTickCount64() + 60'000;
  while (!condition()) {
    if (GetTickCount64() > giveUp) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// A run of pieces beside the joined audio's file, which the synthesis writes
// as they come, after a header of its own: the pieces are the fixture's
// frames, now and then bytes that are not audio.
class MciPlayerPieces : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    joined_ = folder_ / "joined.mp3";
    WriteFile(joined_, kHeader);
  }

  // Opens a run of the pieces that come after what the joined audio holds.
  void OpenPieces(AudioPlayer& player) { player.OpenPieces(joined_, std::filesystem::file_size(joined_)); }

  // Joins the audio to the file and tells the player how far it reaches.
  void Join(AudioPlayer& player, std::string_view audio) {
    std::ofstream(joined_, std::ios::binary | std::ios::app) << audio;
    player.PiecesReach(std::filesystem::file_size(joined_));
  }

  // Whether the player opens the fixture on this machine; leaves a run open.
  bool CanPlayMp3(AudioPlayer& player) {
    const auto copy = folder_ / "probe.mp3";
    WriteFile(copy, piece_);
    bool opened = true;
    try {
      player.Open(copy);
    } catch (const std::runtime_error&) {
      opened = false;
    }
    // Opening a run closes the file, which can go then.
    OpenPieces(player);
    std::filesystem::remove(copy);
    return opened;
  }

  // Only the joined audio is left.
  bool NoPieceLeft() const { return NamesIn(folder_) == std::vector<std::u16string>{u"joined.mp3"}; }

  // Joins the piece and notes the name of its file, the one new in the
  // folder; none when it went at once (passed over).
  void Append(AudioPlayer& player, std::string_view audio) {
    const auto before = NamesIn(folder_);
    Join(player, audio);
    std::u16string added;
    for (const auto& name : NamesIn(folder_)) {
      if (std::find(before.begin(), before.end(), name) == before.end()) added = name;
    }
    pieces_.push_back(added);
  }

  // The appended pieces whose files are there, by their numbers from 1: "13".
  std::string PiecesLeft() const {
    std::string left;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      if (!pieces_[i].empty() && IsFile(folder_ / pieces_[i])) left += static_cast<char>('1' + i);
    }
    return left;
  }

  // Dispatches messages until no piece's file is left; the pieces left
  // from now on, at each change.
  std::vector<std::string> PumpUntilNoneLeft() {
    std::vector<std::string> states{PiecesLeft()};
    PumpUntil([&] {
      if (PiecesLeft() != states.back()) states.push_back(PiecesLeft());
      return states.back().empty();
    });
    return states;
  }

  const std::string kHeader = "joined audio's header";
  std::filesystem::path joined_;
  std::vector<std::u16string> pieces_;  // the files of the pieces appended through Append
  const std::string piece_ = ReadWholeFile(std::filesystem::path(QUILLORA_FIXTURES) / "hello.mp3");
};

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

// What is opened after a file closes it, so that the file is free then.
TEST_F(MciPlayer, OpeningAgainClosesTheFileOpenBefore) {
  const struct {
    const char* what;
    std::function<void(AudioPlayer&, const std::filesystem::path& folder)> openAfter;
  } kOpenedAfter[] = {
      // A failed second open leaves nothing open.
      {"a file that cannot be opened",
       [](auto& player, const auto& folder) {
         EXPECT_THROW(player.Open(folder / "missing.mp3"), std::runtime_error);
         EXPECT_THROW(player.Play(), std::runtime_error);
       }},
      {"a run of pieces", [](auto& player, const auto& folder) { player.OpenPieces(folder / "joined.mp3", 0); }},
  };
  for (const auto& after : kOpenedAfter) {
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
    after.openAfter(*player, folder_);
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(audio, error))
        << after.what << ": " << error.message() << (opened ? " (opened)" : "");
  }
}

// What each reach adds to the joined audio, one piece or several (as 播放
// while the pieces come reaches all that came at once), is copied from it to
// a file of its own; the joined audio's header is not.
TEST_F(MciPlayerPieces, WhatEachReachAddsGoesToAFileOfATemporaryAudioNameBesideTheJoinedAudio) {
  const auto player = LoadPlayer();
  ASSERT_NE(player, nullptr);
  OpenPieces(*player);
  // The fixture, its first ten frames (of 144 bytes), and bytes that are not audio.
  const std::string kPieces[] = {piece_, piece_.substr(0, 144 * 10), "not audio"};
  for (const auto& piece : kPieces) Join(*player, piece);
  std::ofstream(joined_, std::ios::binary | std::ios::app) << kPieces[1] << kPieces[0];
  player->PiecesReach(std::filesystem::file_size(joined_));
  auto files = FilesIn(folder_);
  EXPECT_EQ(files.size(), std::size(kPieces) + 2);
  EXPECT_EQ(files[u"joined.mp3"], kHeader + kPieces[0] + kPieces[1] + kPieces[2] + kPieces[1] + kPieces[0]);
  files.erase(u"joined.mp3");
  std::vector<std::string> contents;
  for (const auto& [name, content] : files) {
    EXPECT_TRUE(IsTempAudioName(name)) << std::filesystem::path(name);
    contents.push_back(content);
  }
  EXPECT_THAT(contents, UnorderedElementsAre(kPieces[0], kPieces[1], kPieces[2], kPieces[1] + kPieces[0]));
}

// Whatever ends a run, before it plays or while it plays, closes its pieces
// and deletes their files: none is held open, none is left, and the joined
// audio stays.
TEST_F(MciPlayerPieces, WhatEndsARunDeletesItsPieceFilesAndLeavesTheJoinedAudio) {
  const struct {
    const char* what;
    std::function<void(std::unique_ptr<AudioPlayer>&, const std::filesystem::path& folder)> end;
  } kEnds[] = {
      {"Stop", [](auto& player, const auto&) { player->Stop(); }},
      {"the player's end", [](auto& player, const auto&) { player.reset(); }},
      {"a run opened after it", [](auto& player, const auto& folder) { player->OpenPieces(folder / "next.mp3", 0); }},
      {"a file opened after it",
       [](auto& player, const auto& folder) {
         EXPECT_THROW(player->Open(folder / "missing.mp3"), std::runtime_error);
       }},
  };
  for (const bool played : {false, true}) {
    for (const auto& end : kEnds) {
      auto player = LoadPlayer();
      ASSERT_NE(player, nullptr);
      const bool playable = CanPlayMp3(*player);
      Join(*player, piece_);
      if (played) player->Play();
      Join(*player, piece_);
      Join(*player, piece_);
      end.end(player, folder_);
      EXPECT_TRUE(NoPieceLeft()) << end.what << (played ? ", playing" : "") << (playable ? " (opened)" : "");
      player.reset();
      EXPECT_TRUE(NoPieceLeft()) << end.what;
    }
  }
}

TEST_F(MciPlayerPieces, AppendingWithNoRunOpenFailsAndWritesNothing) {
  const struct {
    const char* what;
    std::function<void(AudioPlayer&, const std::filesystem::path& joined)> before;
  } kBefore[] = {
      {"nothing opened", [](auto&, const auto&) {}},
      {"a file that did not open",
       [](auto& player, const auto&) {
         EXPECT_THROW(player.Open(std::filesystem::path(QUILLORA_FIXTURES) / "not-audio.mp3"), std::runtime_error);
       }},
      {"a run stopped",
       [](auto& player, const auto& joined) {
         player.OpenPieces(joined, 0);
         player.Stop();
       }},
      {"a run ended with no piece",
       [](auto& player, const auto& joined) {
         player.OpenPieces(joined, 0);
         player.EndPieces();
       }},
  };
  for (const auto& before : kBefore) {
    const auto player = LoadPlayer();
    ASSERT_NE(player, nullptr);
    before.before(*player, joined_);
    EXPECT_THROW(Join(*player, piece_), std::runtime_error) << before.what;
    EXPECT_THROW(player->Play(), std::runtime_error) << before.what;
    EXPECT_TRUE(NoPieceLeft()) << before.what;
  }
}

// Its folder gone, the joined audio cannot be read nor the piece's file written.
TEST_F(MciPlayerPieces, APieceThatCannotBeCopiedFailsAndIsNotAppended) {
  const auto player = LoadPlayer();
  ASSERT_NE(player, nullptr);
  player->OpenPieces(folder_ / "gone" / "joined.mp3", 0);
  EXPECT_THROW(player->PiecesReach(piece_.size()), std::system_error);
  // The run goes on without it, and ends with nothing to play.
  player->Play();
  player->EndPieces();
  EXPECT_THROW(player->Play(), std::runtime_error);
  EXPECT_TRUE(NoPieceLeft());
}

// Pieces that come while one plays, one that is not audio among them, and
// one that comes only after the run has played all before it. A piece's file
// goes when it has played, as the next one starts, so with a device the
// files go one at a time in their order, the one that is not audio along
// with the one before it; and once the run has ended no piece file is left
// and nothing is open.
TEST_F(MciPlayerPieces, ARunPlaysItsPiecesInTurnWaitsForALateOneAndLeavesNoFile) {
  auto player = LoadPlayer();
  ASSERT_NE(player, nullptr);
  const bool playable = CanPlayMp3(*player);
  Append(*player, piece_);
  player->Play();
  Append(*player, "not audio");
  Append(*player, piece_);
  const auto played = PumpUntilNoneLeft();
  if (playable) {
    EXPECT_THAT(played, ElementsAre("123", "3", ""));
  }
  ASSERT_EQ(played.back(), "") << (playable ? "(opened)" : "(no device)");
  // Waiting for the next piece: the run is still open.
  EXPECT_NO_THROW(player->Play());
  Append(*player, piece_);
  player->EndPieces();
  const auto late = PumpUntilNoneLeft();
  if (playable) {
    EXPECT_THAT(late, ElementsAre("4", ""));
  }
  ASSERT_EQ(late.back(), "");
  EXPECT_THROW(player->Play(), std::runtime_error) << "the run is over";
  player.reset();
  EXPECT_THAT(NamesIn(folder_), ElementsAre(u"joined.mp3"));
}

}  // namespace
}  // namespace quillora
