// What playback needs of a media player; the window supplies the real one.
#pragma once

#include <filesystem>

namespace quillora {

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  // Closes the file open before, if any (stopping its playback), then opens
  // this one. Throws when it cannot be opened; no file is open then.
  virtual void Open(const std::filesystem::path& file) = 0;
  // Starts playback in the background, from the start when it had reached the
  // end. Throws when no file is open.
  virtual void Play() = 0;
  virtual void Stop() = 0;
};

// Opens the file and plays it. Reports nothing: every failure of the player
// is dropped, so a reply that is not audio simply does not play.
void OpenAndPlay(AudioPlayer& player, const std::filesystem::path& file) noexcept;

}  // namespace quillora
