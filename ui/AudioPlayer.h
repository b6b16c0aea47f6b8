// What playback needs of a media player; the window supplies the real one.
// Every call comes from the window's thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillora {

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  // Closes the file or pieces open before, if any (stopping their playback),
  // then opens this file. Throws when it cannot be opened; nothing is open then.
  virtual void Open(const std::filesystem::path& file) = 0;
  // Starts playback in the background, from the start when it had reached the
  // end. Throws when nothing is open.
  virtual void Play() = 0;
  // Silences what plays. A file stays open, back at its start; pieces end.
  virtual void Stop() = 0;

  // Closes what was open, as Open does, and opens an empty run of pieces:
  // MP3 audio of one form that comes a piece at a time while the joined
  // audio is written to `file`. Play starts it; the pieces play one after
  // another with no gap of their own, and when the next has not come by the
  // end of the one before, playback waits for it and goes on from there.
  virtual void OpenPieces(const std::filesystem::path& file) = 0;
  // Appends a piece's frames to the run OpenPieces opened.
  virtual void AppendPiece(std::string_view audio) = 0;
  // No piece follows the last appended: playback ends with it.
  virtual void EndPieces() = 0;
};

// Opens the file and plays it. Reports nothing: every failure of the player
// is dropped, so a reply that is not audio simply does not play.
void OpenAndPlay(AudioPlayer& player, const std::filesystem::path& file) noexcept;

}  // namespace quillora
