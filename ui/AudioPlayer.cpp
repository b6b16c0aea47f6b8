#include "ui/AudioPlayer.h"

namespace quillora {

void OpenAndPlay(AudioPlayer& player, const std::filesystem::path& file) noexcept {
  try {
    player.Open(file);
    player.Play();
  } catch (...) {
  }
}

}  // namespace quillora
