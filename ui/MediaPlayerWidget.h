// MediaPlayer1: the hidden player that plays the synthesised audio, over a
// back-end made when it is first needed, so start-up does not pay for it.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "ui/AudioPlayer.h"

namespace quillora {

class MediaPlayerWidget : public QWidget, public AudioPlayer {
  Q_OBJECT

 public:
  // Makes the back-end, whose Qt objects are children of the owner given.
  using BackendFactory = std::function<std::unique_ptr<AudioPlayer>(QObject* owner)>;

  explicit MediaPlayerWidget(QWidget* parent = nullptr);
  ~MediaPlayerWidget() override;

  void SetBackendFactory(BackendFactory factory);

  // Makes the back-end now if it is not made yet, so that the first play
  // does not wait for it.
  void PrepareBackend();

  void Open(const std::filesystem::path& file) override;
  void Play() override;
  void Stop() override;
  void OpenPieces(const std::filesystem::path& file, std::uint64_t audioStart) override;
  void PiecesReach(std::uint64_t end) override;
  void EndPieces() override;

 private:
  AudioPlayer& Backend();

  BackendFactory factory_;
  std::unique_ptr<AudioPlayer> backend_;
};

}  // namespace quillora
