// What playback needs of a media player; the window supplies the real one.
// Every call comes from the window's thread.
#pragma once

#include <cstdint>
#include <filesystem>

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

  // Closes what was open, as Open does, and opens a run of pieces over
  // `file`, which the pieces are joined into as they come: MP3 audio of one
  // form from `audioStart` on, none of it there yet. Play starts it; the
  // pieces play one after another with no gap of their own, and when the
  // next has not come by the end of the one before, playback waits for it
  // and goes on from there. The pieces are read from the file, never handed
  // over: a text that comes far faster than it plays is not held in memory.
  // Throws when the run cannot be opened.
  virtual void OpenPieces(const std::filesystem::path& file, std::uint64_t audioStart) = 0;
  // The file holds whole pieces up to `end`, counted from its start. Throws
  // when the player cannot take them.
  virtual void PiecesReach(std::uint64_t end) = 0;
  // No piece follows the last reached: playback ends with it.
  virtual void EndPieces() = 0;
};

// Opens the file and plays it. Reports nothing: every failure of the player
// is dropped, so a reply that is not audio simply does not play.
void OpenAndPlay(AudioPlayer& player, const std::filesystem::path& file) noexcept;

}  // namespace quillora
