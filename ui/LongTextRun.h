// The window's side of a text of several pieces: the worker's steps taken on
// the window's thread, the player fed as the pieces come, and the progress
// for panel 0. The core (LongSynthesis) owns the requests, the retries and
// the file; this object owns that core and feeds the window's player.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "synthesis/LongSynthesis.h"

namespace quillora {

class MediaPlayerWidget;

class LongTextRun : public QObject {
  Q_OBJECT

 public:
  // What the run tells the window, on its thread.
  struct Window {
    std::function<void(const QString& text)> showProgress;
    // The first piece is in the file: it is the current audio from now on.
    std::function<void(const std::filesystem::path& file)> audioBegins;
    // A piece is in the file, after audioBegins for the first.
    std::function<void(const PieceCame& came)> pieceCame;
    std::function<void(const LongSynthesisEnd& end)> ended;
  };

  // Starts fetching the requests into the file.
  LongTextRun(std::vector<std::string> requests, const http::Route& route, http::Sender send,
              std::filesystem::path file, MediaPlayerWidget& player, Window window);
  ~LongTextRun() override;

  // Pieces are still coming.
  bool Fetching() const { return fetching_; }

  // 播放 while pieces still come: what has come from its start, and on as
  // more comes.
  void PlayFromStart();
  // 停止: silence, and no request after the one in flight, which is abandoned.
  void Stop();

 private:
  void Starting(const PieceStarting& starting);
  void Came(PieceCame came);
  void Ended(const LongSynthesisEnd& end);
  // A call into the player; its failures are never reported, and one ends
  // what the run feeds it.
  void Feed(const std::function<void()>& call);

  std::filesystem::path file_;
  MediaPlayerWidget& player_;
  Window window_;
  bool fetching_ = true;
  bool feeding_ = false;                         // the player plays this run's pieces
  bool stopped_ = false;                         // 停止 or a close came
  std::uint64_t audioStart_ = 0, fileSize_ = 0;  // what the file holds so far
  std::chrono::steady_clock::time_point started_;
  std::unique_ptr<LongSynthesis> synthesis_;
};

// Panel 0 while a synthesis runs: the piece under way of how many, and from
// the second piece on the time left at the pace so far.
QString SynthesisProgressText(std::size_t piece, std::size_t pieces, std::chrono::steady_clock::duration elapsed = {});

}  // namespace quillora
