/*
 * Forwards each player call to a back-end that is made only on first need, by the factory set
 * beforehand, with this widget as its Qt owner. Backend() makes it on demand and throws if no
 * factory has produced one.
 */
#include "ui/MediaPlayerWidget.h"

#include <stdexcept>

namespace quillora {

MediaPlayerWidget::MediaPlayerWidget(QWidget* parent) : QWidget(parent) {}

MediaPlayerWidget::~MediaPlayerWidget() = default;

void MediaPlayerWidget::SetBackendFactory(BackendFactory factory) { factory_ = std::move(factory); }

void MediaPlayerWidget::PrepareBackend() {
  // A factory that returns null leaves the back-end unmade, so the next call tries the factory
  // again.
  if (!backend_ && factory_) backend_ = factory_(this);
}

AudioPlayer& MediaPlayerWidget::Backend() {
  PrepareBackend();
  // For example, a Play() before SetBackendFactory() ends here with a logic_error.
  if (!backend_) throw std::logic_error("the player has no back-end");
  return *backend_;
}

void MediaPlayerWidget::Open(const std::filesystem::path& file) { Backend().Open(file); }
void MediaPlayerWidget::Play() { Backend().Play(); }
void MediaPlayerWidget::Stop() { Backend().Stop(); }
void MediaPlayerWidget::OpenPieces(const std::filesystem::path& file, std::uint64_t audioStart) {
  Backend().OpenPieces(file, audioStart);
}
void MediaPlayerWidget::PiecesReach(std::uint64_t end) { Backend().PiecesReach(end); }
void MediaPlayerWidget::EndPieces() { Backend().EndPieces(); }

}  // namespace quillora
