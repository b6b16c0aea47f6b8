// MediaPlayer1: the hidden player that plays the synthesised audio. The media
// back-end is made on first use, so start-up does not pay for it.
#pragma once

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

// Qt Multimedia's player with an audio output of its own; the owner parents
// both, so they can be found among its children.
std::unique_ptr<AudioPlayer> MakeQtAudioPlayer(QObject* owner);

}  // namespace quillora
