// The player over Qt Multimedia, in a module of its own: the program loads it
// while the first synthesis waits to play, so start-up pays nothing for the
// media libraries.
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <stdexcept>

#include "synthesis/AudioPlayer.h"

namespace quillora {

namespace {

class QtAudioPlayer final : public AudioPlayer {
 public:
  explicit QtAudioPlayer(QObject* owner) : output_(owner), player_(owner) { player_.setAudioOutput(&output_); }

  void Open(const std::filesystem::path& file) override {
    // Dropping the source stops playback and releases the previous file first.
    player_.setSource(QUrl());
    player_.setSource(QUrl::fromLocalFile(QString::fromStdU16String(file.u16string())));
  }

  void Play() override {
    if (player_.source().isEmpty()) throw std::runtime_error("no file open");
    if (player_.mediaStatus() == QMediaPlayer::EndOfMedia) player_.setPosition(0);
    player_.play();
  }

  void Stop() override { player_.stop(); }

 private:
  QAudioOutput output_;
  QMediaPlayer player_;
};

}  // namespace

}  // namespace quillora

// The module's one entry: a player whose Qt objects are children of the owner.
extern "C" Q_DECL_EXPORT quillora::AudioPlayer* quillora_make_audio_player(QObject* owner) {
  return new quillora::QtAudioPlayer(owner);
}
