// A text of several pieces, heard as it comes: each piece fetched on a thread
// of its own, up to `jobs` of them on their way at once, a passing failure
// tried again, and the joined audio written to its file in the text's order
// as each piece comes, so that memory does not grow with the text.
//
// Threads: the worker owns the join, the file and the order: it starts each
// piece's fetch, takes the pieces back in order and posts each step. A fetch
// thread owns its piece's requests and the waits between its attempts, and
// hands back its outcome; the worker holds at most `jobs` pieces, on their
// way or come, besides the join. The fetch threads share the turns at the
// service, which own the current `jobs`, the count of pieces holding a turn
// (a piece sends only while holding one), the pieces waiting for one and the
// rate-limit holds, all behind the turns' own lock; the worker reads the jobs
// from them. The owner (the window's thread) owns this object and hears of
// each step only through `post`, in order. Stop() and the destructor end the
// worker, which cancels every fetch through its own stop token and waits for
// it, before they return.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/http/Sender.h"
#include "synthesis/Mp3Join.h"
#include "synthesis/SpeechSynthesis.h"

namespace quillora {

// A failed attempt at a piece is tried again up to this many attempts in all,
// after a wait that doubles from the first, each drawn within kRetryJitter of
// its time either side, so that pieces refused together are not tried again
// together.
inline constexpr int kPieceAttempts = 3;
inline constexpr std::chrono::milliseconds kFirstRetryWait{1000};
inline constexpr double kRetryJitter = 0.25;

// Waits for the time unless the stop comes first; false when it came.
using StoppableWait = std::function<bool(std::chrono::milliseconds, std::stop_token)>;
bool WaitUnlessStopped(std::chrono::milliseconds time, std::stop_token stop);

// Runs the call on the owner's thread, after the calls posted before it.
using Poster = std::function<void(std::function<void()>)>;

struct LongSynthesisSettings {
  http::Route route;  // its stop is each fetch's own
  http::Sender send;
  std::filesystem::path audioPath;  // the temporary audio file to write
  Poster post;
  StoppableWait wait = &WaitUnlessStopped;
  // The requests in flight at most, retries included; a rate-limit reply
  // halves it for the rest of the synthesis, never below 1, and holds back
  // the next start while its piece waits to try again.
  std::size_t jobs = 1;
  // Where the waits' jitter is drawn from; a test fixes it to repeat a run.
  std::uint32_t jitterSeed = std::random_device{}();
};

// A piece's request is about to go out (its first attempt, once it has its
// turn among the requests in flight). The pieces start in the text's order;
// with several in flight, later pieces may start before an earlier one has
// come.
struct PieceStarting {
  std::size_t index;  // from 0
  std::size_t pieces;
};

// A piece's audio has come and is in the file.
struct PieceCame {
  std::size_t index;
  std::size_t pieces;
  std::string audio;             // its frames, as they stand in the joined stream
  std::uint64_t fileSize = 0;    // the file's length up to the end of this piece
  std::uint64_t audioStart = 0;  // where the file's audio begins, after its header frame
  // What it lasts: samples / sampleRate seconds.
  std::uint64_t samples = 0;
  int sampleRate = 0;  // Hz
};

// The file holds every piece.
struct AllPiecesCame {};

// Ended at the owner's word (停止, a close).
struct SynthesisStopped {};

// A piece's audio could not join the pieces before it, a fault of the
// service's: nothing of it is written.
struct UnusableAudio {
  std::size_t piece;  // from 0
  JoinFault fault;

  bool operator==(const UnusableAudio&) const = default;
};

// How the synthesis ended. The file holds `piecesWritten` pieces, whole, its
// header frame written; with none there is no file.
struct LongSynthesisEnd {
  std::size_t piecesWritten = 0;
  std::size_t pieces = 0;
  std::variant<AllPiecesCame, SynthesisStopped, ServiceError, NetworkFailure, UnusableAudio, WriteFailure> outcome;
};

struct LongSynthesisEvents {
  std::function<void(const PieceStarting&)> starting;
  std::function<void(PieceCame)> came;
  std::function<void(const LongSynthesisEnd&)> ended;
};

// Whether a failed attempt may pass with time: a connection that failed or
// dropped, a time-out, a 5xx status, and the service's own 503 and rate
// limits (err_no 13, 15 and 18). A daily or total quota does not pass.
bool IsPassingFailure(const http::Failure& failure);
bool IsPassingServiceError(const ServiceError& error);

class LongSynthesis {
 public:
  // Starts the worker on the requests, in order.
  LongSynthesis(std::vector<std::string> requests, LongSynthesisSettings settings, LongSynthesisEvents events);
  ~LongSynthesis();
  LongSynthesis(const LongSynthesis&) = delete;
  LongSynthesis& operator=(const LongSynthesis&) = delete;

  // Ends the fetching at once (every request in flight abandoned, the waits
  // cut short, no request after it) and returns when the worker has ended; the
  // file keeps the pieces that came, and the end is posted as ever.
  void Stop();

 private:
  void Run(std::stop_token stop);

  std::vector<std::string> requests_;
  LongSynthesisSettings settings_;
  // Shared with the calls posted, which may run after this object is gone.
  std::shared_ptr<const LongSynthesisEvents> events_;
  std::jthread worker_;
};

}  // namespace quillora
