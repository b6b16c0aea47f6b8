#include "synthesis/LongSynthesis.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <system_error>
#include <utility>

#include "platform/files/FileIo.h"
#include "synthesis/Mp3Join.h"

namespace quillora {

namespace {

// What one piece's attempts came to: its reply, or why the synthesis ends.
using PieceOutcome = std::variant<http::Reply, SynthesisStopped, ServiceError, NetworkFailure>;

// The joined file as it grows: its header frame's place kept at the start,
// filled once the last piece is in.
class JoinedFile {
 public:
  explicit JoinedFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~JoinedFile() {
    if (file_ && !closed_) Discard();
  }

  // Appends the piece's bytes, the file made with the first; false, the
  // file gone, when a write failed.
  bool Append(std::string_view audio, std::size_t headerLength) {
    try {
      if (!file_) {
        file_.emplace(path_);
        file_->Append(std::string(headerLength, '\0'));
        size_ = headerLength;
        audioStart_ = headerLength;
      }
      file_->Append(audio);
      size_ += audio.size();
      return true;
    } catch (const std::system_error& failure) {
      error_ = failure.code();
      Discard();
      return false;
    }
  }

  // Writes the header frame and closes the file; false, the file gone, when
  // that failed.
  bool Finish(std::string_view header) {
    if (!file_) return true;
    try {
      file_->WriteAt(0, header);
      file_->Close();
      closed_ = true;
      return true;
    } catch (const std::system_error& failure) {
      error_ = failure.code();
      Discard();
      return false;
    }
  }

  std::uint64_t Size() const { return size_; }
  std::uint64_t AudioStart() const { return audioStart_; }
  WriteFailure Failure() const { return {path_, error_}; }

 private:
  // No half-written file is left.
  void Discard() {
    file_.reset();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    closed_ = true;
  }

  std::filesystem::path path_;
  std::optional<GrowingFile> file_;
  bool closed_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t audioStart_ = 0;
  std::error_code error_;
};

// The pieces on their way or come and not yet joined, in the text's order,
// each fetched by a thread of its own.
class Fetches {
 public:
  using Fetch = std::function<PieceOutcome(std::stop_token)>;

  Fetches() = default;
  // Every fetch still running is cancelled at once, then waited for.
  ~Fetches() {
    for (Slot& slot : slots_) slot.thread.request_stop();
  }
  Fetches(const Fetches&) = delete;
  Fetches& operator=(const Fetches&) = delete;

  // Whether another piece may start: fewer than the jobs allowed are held,
  // and none of them has failed (a failure ends the synthesis once its turn
  // comes, and nothing is asked for after it).
  bool HasRoom(std::size_t jobs) {
    std::lock_guard lock(mutex_);
    return slots_.size() < jobs && std::none_of(slots_.begin(), slots_.end(), [](const Slot& slot) {
             return slot.outcome && !std::holds_alternative<http::Reply>(*slot.outcome);
           });
  }

  // The fetch runs on its own thread, its stop token the one Stop cancels.
  void Start(Fetch fetch) {
    std::lock_guard lock(mutex_);
    Slot& slot = slots_.emplace_back();
    slot.thread = std::jthread([this, &slot, fetch = std::move(fetch)](std::stop_token stop) {
      PieceOutcome outcome = fetch(std::move(stop));
      std::lock_guard done(mutex_);
      slot.outcome = std::move(outcome);
      came_.notify_all();
    });
  }

  // The first held piece's outcome once it is there; nullopt when the stop
  // comes first. Nothing is held only when the stop came before a piece
  // could start, and the wait then asks once more, stopped.
  std::optional<PieceOutcome> TakeFirst(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    const bool came = came_.wait(lock, stop, [this] { return !slots_.empty() && slots_.front().outcome.has_value(); });
    if (!came || stop.stop_requested()) return std::nullopt;
    Slot first = std::move(slots_.front());
    slots_.pop_front();
    lock.unlock();
    return std::move(first.outcome);  // its thread is joined as `first` goes
  }

 private:
  struct Slot {
    std::optional<PieceOutcome> outcome;
    std::jthread thread;
  };

  std::mutex mutex_;
  std::condition_variable_any came_;
  // Only the worker adds and takes slots; a fetch thread sets its own outcome.
  std::deque<Slot> slots_;
};

// Who may send a request: a piece holds a turn from its first attempt to its
// outcome, through the waits between its attempts, and sends only while no
// more turns are held than the jobs allow, so the attempts in flight, retries
// included, never exceed the jobs. The earliest piece waiting takes the next
// free turn. A rate-limit reply halves the jobs for the rest of the synthesis
// (a piece then holding a turn beyond them gives it back before its next
// attempt), and while a refused piece waits out its limit no turn is taken:
// nothing starts meanwhile.
//
// The fetch threads take and give back turns, the worker reads the jobs; this
// object's lock alone guards its counts.
class Turns {
 public:
  explicit Turns(std::size_t jobs) : jobs_(std::max<std::size_t>(jobs, 1)) {}

  std::size_t Jobs() {
    std::lock_guard lock(mutex_);
    return jobs_;
  }

  // Returns once the piece may send, `holding` then true; false when the
  // stop came first.
  bool Take(std::size_t piece, bool& holding, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (holding) {
      if (held_ <= jobs_) return true;
      GiveBackLocked(holding);
    }
    waiting_.insert(piece);
    const bool free =
        changed_.wait(lock, stop, [&] { return held_ < jobs_ && holds_ == 0 && *waiting_.begin() == piece; });
    waiting_.erase(piece);
    if (free && !stop.stop_requested()) {
      ++held_;
      holding = true;
    }
    // The piece waiting after this one may go now, or be the earliest.
    changed_.notify_all();
    return holding;
  }

  void GiveBack(bool& holding) {
    std::lock_guard lock(mutex_);
    GiveBackLocked(holding);
  }

  void HalveJobs() {
    std::lock_guard lock(mutex_);
    jobs_ = std::max<std::size_t>(jobs_ / 2, 1);
  }

  // Around a refused piece's wait.
  void HoldBack() {
    std::lock_guard lock(mutex_);
    ++holds_;
  }
  void Resume() {
    std::lock_guard lock(mutex_);
    --holds_;
    changed_.notify_all();
  }

 private:
  void GiveBackLocked(bool& holding) {
    if (!holding) return;
    holding = false;
    --held_;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::size_t jobs_;
  std::size_t held_ = 0;           // turns held
  std::size_t holds_ = 0;          // refused pieces waiting out a rate limit
  std::set<std::size_t> waiting_;  // pieces waiting for a turn
};

// A piece's turn, given back when its attempts end however they end.
class Turn {
 public:
  Turn(Turns& turns, std::size_t piece) : turns_(turns), piece_(piece) {}
  ~Turn() { turns_.GiveBack(holding_); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

  bool Take(std::stop_token stop) { return turns_.Take(piece_, holding_, std::move(stop)); }

 private:
  Turns& turns_;
  std::size_t piece_;
  bool holding_ = false;  // only this piece's fetch thread touches it
};

bool IsRateLimit(const ServiceError& error) {
  return error.errNo == u"13" || error.errNo == u"15" || error.errNo == u"18";
}

// The wait after a piece's attempt `tries`: kFirstRetryWait doubled for each
// attempt before it, drawn evenly within kRetryJitter of that either side.
std::chrono::milliseconds RetryWait(int tries, std::mt19937& random) {
  const double share =
      static_cast<double>(random() - std::mt19937::min()) / (std::mt19937::max() - std::mt19937::min());
  const auto time = std::chrono::duration<double, std::milli>(kFirstRetryWait * (1 << (tries - 1)));
  return std::chrono::round<std::chrono::milliseconds>(time * (1 + kRetryJitter * (share * 2 - 1)));
}

// A piece's attempts, on its fetch's thread: its reply, or why the synthesis
// ends. A rate limit leaves fewer requests in flight from then on.
PieceOutcome FetchPiece(const LongSynthesisSettings& settings, std::size_t piece, const std::string& request,
                        std::stop_token stop, Turns& turns) {
  http::Route route = settings.route;
  route.stop = stop;
  // Each reply keeps its own limit; the whole file has none.
  const http::BodyLimitFor limit = SynthesisReplyLimit;
  // The piece's own draws, whatever the other pieces' threads do.
  std::seed_seq seeds{settings.jitterSeed, static_cast<std::uint32_t>(piece)};
  std::mt19937 random(seeds);
  Turn turn(turns, piece);
  for (int tries = 1;; ++tries) {
    if (!turn.Take(stop)) return SynthesisStopped{};
    http::Outcome outcome = settings.send(route, limit, request);
    if (stop.stop_requested()) return SynthesisStopped{};
    bool rateLimited = false;
    if (auto* reply = std::get_if<http::Reply>(&outcome)) {
      std::optional<ServiceError> error = FindServiceError(reply->contentType, reply->body);
      if (!error) return std::move(*reply);
      rateLimited = IsRateLimit(*error);
      if (rateLimited) turns.HalveJobs();
      if (tries == kPieceAttempts || !IsPassingServiceError(*error)) return *std::move(error);
    } else {
      auto& failure = std::get<http::Failure>(outcome);
      if (tries == kPieceAttempts || !IsPassingFailure(failure)) return NetworkFailure{std::move(failure)};
    }
    if (rateLimited) turns.HoldBack();
    const bool waited = settings.wait(RetryWait(tries, random), stop);
    if (rateLimited) turns.Resume();
    if (!waited) return SynthesisStopped{};
  }
}

}  // namespace

bool WaitUnlessStopped(std::chrono::milliseconds time, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any stopped;
  std::unique_lock lock(mutex);
  stopped.wait_for(lock, stop, time, [] { return false; });
  return !stop.stop_requested();
}

bool IsPassingFailure(const http::Failure& failure) {
  switch (failure.kind) {
    case http::FailureKind::Network:
    case http::FailureKind::Timeout:
    case http::FailureKind::ShortBody: return true;
    case http::FailureKind::Status: return failure.status >= 500 && failure.status <= 599;
    default: return false;
  }
}

bool IsPassingServiceError(const ServiceError& error) { return error.errNo == u"503" || IsRateLimit(error); }

LongSynthesis::LongSynthesis(std::vector<std::string> requests, LongSynthesisSettings settings,
                             LongSynthesisEvents events)
    : requests_(std::move(requests)),
      settings_(std::move(settings)),
      events_(std::make_shared<const LongSynthesisEvents>(std::move(events))) {
  worker_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

LongSynthesis::~LongSynthesis() { Stop(); }

void LongSynthesis::Stop() {
  worker_.request_stop();
  if (worker_.joinable()) worker_.join();
}

void LongSynthesis::Run(std::stop_token stop) {
  const std::size_t pieces = requests_.size();
  LongSynthesisEnd end{0, pieces, AllPiecesCame{}};
  JoinedFile file(settings_.audioPath);
  Mp3Join join;
  {
    // The turns outlive the fetches that take them.
    Turns turns(settings_.jobs);
    Fetches fetches;
    std::size_t started = 0;
    for (std::size_t index = 0; index < pieces; ++index) {
      for (; started < pieces && !stop.stop_requested() && fetches.HasRoom(turns.Jobs()); ++started) {
        settings_.post([events = events_, starting = PieceStarting{started, pieces}] { events->starting(starting); });
        fetches.Start([this, &turns, piece = started](std::stop_token fetchStop) {
          return FetchPiece(settings_, piece, requests_[piece], std::move(fetchStop), turns);
        });
      }
      std::optional<PieceOutcome> outcome = fetches.TakeFirst(stop);
      if (!outcome) {
        end.outcome = SynthesisStopped{};
        break;
      }
      if (!std::holds_alternative<http::Reply>(*outcome)) {
        std::visit(
            [&end](auto&& why) {
              if constexpr (!std::is_same_v<std::decay_t<decltype(why)>, http::Reply>) end.outcome = std::move(why);
            },
            std::move(*outcome));
        break;
      }
      JoinStep step = join.Append(std::get<http::Reply>(*outcome).body);
      if (const auto* fault = std::get_if<JoinFault>(&step)) {
        end.outcome = UnusableAudio{index, *fault};
        break;
      }
      JoinedPiece& joined = std::get<JoinedPiece>(step);
      if (!file.Append(joined.audio, join.HeaderSlotLength())) {
        end.outcome = file.Failure();
        end.piecesWritten = 0;  // the file is gone
        break;
      }
      ++end.piecesWritten;
      PieceCame came{index,
                     pieces,
                     std::move(joined.audio),
                     file.Size(),
                     file.AudioStart(),
                     std::uint64_t{joined.frames} * joined.samplesPerFrame,
                     joined.sampleRate};
      settings_.post([events = events_, came = std::move(came)]() mutable { events->came(std::move(came)); });
    }
    // The fetches still on their way end here, before the end is told.
  }
  if (end.piecesWritten > 0 && !file.Finish(join.HeaderFrame())) {
    end.outcome = file.Failure();
    end.piecesWritten = 0;
  }
  settings_.post([events = events_, end] { events->ended(end); });
}

}  // namespace quillora
