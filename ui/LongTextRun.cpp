#include "ui/LongTextRun.h"

#include <QMetaObject>
#include <QTimer>
#include <optional>
#include <utility>

#include "synthesis/TimeLeft.h"
#include "ui/MediaPlayerWidget.h"
#include "ui/Unit1.h"

namespace quillora {

QString SynthesisProgressText(std::size_t piece, std::size_t pieces, std::chrono::steady_clock::duration elapsed) {
  QString text = QStringLiteral("正在合成语音请稍候...");
  if (pieces <= 1) return text;
  text += QStringLiteral(" %1/%2").arg(piece + 1).arg(pieces);
  const std::optional<std::chrono::seconds> timeLeft = TimeLeft(piece, pieces, elapsed);
  if (!timeLeft) return text;
  return text + QStringLiteral(" 剩余约") + QString::fromStdU16String(TimeLeftText(*timeLeft));
}

LongTextRun::LongTextRun(std::vector<std::string> requests, const http::Route& route, http::Sender send,
                         std::filesystem::path file, MediaPlayerWidget& player, Window window)
    : file_(std::move(file)), player_(player), window_(std::move(window)), started_(std::chrono::steady_clock::now()) {
  LongSynthesisSettings settings;
  settings.route = route;
  settings.send = std::move(send);
  settings.audioPath = file_;
  // Each step reaches this object on the window's thread, in order; a step
  // posted after this object is gone is dropped with it.
  settings.post = [this](std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
  };
  LongSynthesisEvents events;
  events.starting = [this](const PieceStarting& starting) { Starting(starting); };
  events.came = [this](PieceCame came) { Came(std::move(came)); };
  events.ended = [this](const LongSynthesisEnd& end) { Ended(end); };
  synthesis_ = std::make_unique<LongSynthesis>(std::move(requests), std::move(settings), std::move(events));
}

LongTextRun::~LongTextRun() = default;

void LongTextRun::Feed(const std::function<void()>& call) {
  if (!feeding_) return;
  try {
    call();
  } catch (...) {
    feeding_ = false;
  }
}

void LongTextRun::Starting(const PieceStarting& starting) {
  window_.showProgress(
      SynthesisProgressText(starting.index, starting.pieces, std::chrono::steady_clock::now() - started_));
}

void LongTextRun::Came(PieceCame came) {
  audioStart_ = came.audioStart;
  fileSize_ = came.fileSize;
  if (came.index == 0) window_.audioBegins(file_);
  window_.pieceCame(came);
  if (came.index > 0) {
    Feed([&] { player_.PiecesReach(came.fileSize); });
    return;
  }
  // The first piece plays after the same wait as a text of one piece, counted
  // from its coming: the player is made and opened meanwhile, and takes what
  // comes in the meantime.
  QTimer::singleShot(kWaitBeforePlaying, this, [this] { Feed([this] { player_.Play(); }); });
  // A piece that was on its way to this thread when 停止 came is kept, not heard.
  feeding_ = !stopped_;
  Feed([&] {
    player_.PrepareBackend();
    player_.OpenPieces(file_, came.audioStart);
    player_.PiecesReach(came.fileSize);
  });
}

void LongTextRun::Ended(const LongSynthesisEnd& end) {
  fetching_ = false;
  Feed([this] { player_.EndPieces(); });
  window_.ended(end);
}

void LongTextRun::PlayFromStart() {
  if (fileSize_ == 0) return;
  feeding_ = true;
  Feed([this] {
    // Only what the worker has reported: a piece being written is not whole yet.
    player_.OpenPieces(file_, audioStart_);
    player_.PiecesReach(fileSize_);
    player_.Play();
  });
}

void LongTextRun::Stop() {
  stopped_ = true;
  feeding_ = false;
  synthesis_->Stop();
}

}  // namespace quillora
