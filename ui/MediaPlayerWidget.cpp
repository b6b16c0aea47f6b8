#include "ui/MediaPlayerWidget.h"

#include <QCoreApplication>
#include <QLibrary>
#include <stdexcept>

namespace quillora {

std::unique_ptr<AudioPlayer> LoadQtAudioPlayer(const QString& module, QObject* owner) {
  // The module stays loaded for the rest of the run: the player's code lives there.
  QLibrary library(module);
  using MakePlayer = AudioPlayer* (*)(QObject*);
  const auto make = reinterpret_cast<MakePlayer>(library.resolve("quillora_make_audio_player"));
  if (make == nullptr) throw std::runtime_error(library.errorString().toStdString());
  return std::unique_ptr<AudioPlayer>(make(owner));
}

QString QtAudioPlayerModule() { return QCoreApplication::applicationDirPath() + QStringLiteral("/quillora_media"); }

MediaPlayerWidget::MediaPlayerWidget(QWidget* parent)
    : QWidget(parent), factory_([this] { return LoadQtAudioPlayer(QtAudioPlayerModule(), this); }) {}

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
