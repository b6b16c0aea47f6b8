// MediaPlayer1: the hidden player that plays the synthesised audio. The media
// back-end is made on first use, so start-up does not pay for it.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "synthesis/AudioPlayer.h"

namespace quillora {

class MediaPlayerWidget : public QWidget, public AudioPlayer {
  Q_OBJECT

 public:
  using BackendFactory = std::function<std::unique_ptr<AudioPlayer>()>;

  explicit MediaPlayerWidget(QWidget* parent = nullptr);
  ~MediaPlayerWidget() override;

  // Tests hand in a recording player; the default plays through Qt Multimedia.
  void setBackendFactory(BackendFactory factory);

  void Open(const std::filesystem::path& file) override;
  void Play() override;
  void Stop() override;

 private:
  AudioPlayer& Backend();

  BackendFactory factory_;
  std::unique_ptr<AudioPlayer> backend_;
};

// Qt Multimedia's player with an audio output of its own, from the media module
// at that path (without suffix); the owner parents both, so they can be found
// among its children. Throws when the module cannot be loaded.
std::unique_ptr<AudioPlayer> LoadQtAudioPlayer(const QString& module, QObject* owner);

// The media module next to the program.
QString QtAudioPlayerModule();

}  // namespace quillora
