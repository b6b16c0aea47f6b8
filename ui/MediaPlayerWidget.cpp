#include "ui/MediaPlayerWidget.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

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

std::unique_ptr<AudioPlayer> MakeQtAudioPlayer(QObject* owner) { return std::make_unique<QtAudioPlayer>(owner); }

MediaPlayerWidget::MediaPlayerWidget(QWidget* parent)
    : QWidget(parent), factory_([this] { return MakeQtAudioPlayer(this); }) {}

MediaPlayerWidget::~MediaPlayerWidget() = default;

void MediaPlayerWidget::setBackendFactory(BackendFactory factory) { factory_ = std::move(factory); }

AudioPlayer& MediaPlayerWidget::Backend() {
  if (!backend_) backend_ = factory_();
  return *backend_;
}

void MediaPlayerWidget::Open(const std::filesystem::path& file) { Backend().Open(file); }
void MediaPlayerWidget::Play() { Backend().Play(); }
void MediaPlayerWidget::Stop() { Backend().Stop(); }

}  // namespace quillora
