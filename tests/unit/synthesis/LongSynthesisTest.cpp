#include "synthesis/LongSynthesis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files/FileIo.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/sound/Mp3Frames.h"

namespace quillora {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Ten frames of 16 kHz mono, the service's own form; `fill` tells the pieces apart.
std::string PieceAudio(char fill) {
  std::string audio;
  for (int frame = 0; frame < 10; ++frame) audio += Frame(kMpeg2Layer3Mono, fill);
  return audio;
}

http::Outcome Audio(char fill) { return http::Reply{200, "audio/mp3", PieceAudio(fill)}; }
http::Outcome Failing(http::FailureKind kind, int status = 0) { return http::Failure{kind, status, "scripted"}; }
http::Outcome Report(const std::string& errNo) {
  return http::Reply{200, "application/json", R"({"err_no":)" + errNo + R"(,"err_msg":"scripted"})"};
}

// Within kRetryJitter of the time, either side.
::testing::Matcher<std::chrono::milliseconds> About(std::chrono::milliseconds time) {
  const auto share = std::chrono::duration<double, std::milli>(time) * kRetryJitter;
  return ::testing::AllOf(::testing::Ge(std::chrono::floor<std::chrono::milliseconds>(time - share)),
                          ::testing::Le(std::chrono::ceil<std::chrono::milliseconds>(time + share)));
}

std::vector<std::string> Requests(std::size_t count) {
  std::vector<std::string> requests;
  for (std::size_t index = 0; index < count; ++index) requests.push_back("request " + std::to_string(index));
  return requests;
}

// A synthesis against a scripted sender (each request's attempts answered in
// turn), with waits that pass at once but are recorded, the jitter's draws
// fixed, and the posted calls run on the test's thread as a window's loop
// runs them.
class LongSynthesisRun : public ScratchFolderTest {
 protected:
  // The replies to each attempt, in the order the attempts come.
  void Script(std::vector<http::Outcome> outcomes) { script_.assign(outcomes.begin(), outcomes.end()); }

  LongSynthesisEnd Run(std::size_t pieces) {
    LongSynthesisSettings settings;
    settings.route = {{"tsn.example.test", 443}, {}, {}};
    settings.send = [this](const http::Route& route, const http::BodyLimitFor&, std::string_view request) {
      return Answer(route, std::string(request));
    };
    settings.jobs = jobs_;
    settings.jitterSeed = 38;
    settings.audioPath = Path();
    settings.post = [this](std::function<void()> call) {
      std::lock_guard lock(mutex_);
      // What the file held when the step was posted, for the step to see.
      posted_.push_back([this, call = std::move(call), size = FileSize()] {
        fileWhenPosted_ = size;
        call();
      });
      posting_.notify_all();
    };
    settings.wait = [this](std::chrono::milliseconds time, std::stop_token stop) {
      {
        std::lock_guard lock(mutex_);
        waits_.push_back(time);
      }
      if (onWait_) onWait_();
      return realWaits_ ? WaitUnlessStopped(time, stop) : !stop.stop_requested();
    };
    LongSynthesisEvents events;
    events.starting = [this](const PieceStarting& starting) {
      log_.push_back("start " + std::to_string(starting.index));
      startedWithFile_.emplace_back(starting.index, fileWhenPosted_);
    };
    events.came = [this](PieceCame came) {
      log_.push_back("came " + std::to_string(came.index));
      came_.push_back(std::move(came));
    };
    events.ended = [this](const LongSynthesisEnd& end) { end_ = end; };
    synthesis_.emplace(Requests(pieces), std::move(settings), std::move(events));
    if (stopAtOnce_) synthesis_->Stop();
    RunPostedUntilEnded();
    return *end_;
  }

  void RunPostedUntilEnded() {
    while (!end_) {
      std::function<void()> call;
      {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(posting_.wait_for(lock, 60s, [this] { return !posted_.empty(); })) << "the synthesis never ended";
        call = std::move(posted_.front());
        posted_.pop_front();
      }
      call();
    }
  }

  // The next outcome scripted, whatever the request.
  virtual http::Outcome Answer(const http::Route&, const std::string& request) {
    std::lock_guard lock(mutex_);
    sent_.push_back(request);
    // The pieces before this one are on disk already.
    onDisk_.push_back(FileSize());
    http::Outcome outcome = script_.empty() ? Audio('z') : script_.front();
    if (!script_.empty()) script_.pop_front();
    return outcome;
  }

  std::filesystem::path Path() const { return folder_ / "joined.mp3"; }
  std::uintmax_t FileSize() const { return IsFile(Path()) ? std::filesystem::file_size(Path()) : 0; }

  std::mutex mutex_;
  std::condition_variable posting_;
  std::deque<std::function<void()>> posted_;
  std::size_t jobs_ = 1;
  std::deque<http::Outcome> script_;
  std::vector<std::string> sent_;
  std::vector<std::uintmax_t> onDisk_;
  std::vector<std::chrono::milliseconds> waits_;
  std::function<void()> onWait_;
  bool realWaits_ = false;
  bool stopAtOnce_ = false;  // stopped as soon as it is made
  std::vector<std::string> log_;
  std::uintmax_t fileWhenPosted_ = 0;
  std::vector<std::pair<std::size_t, std::uintmax_t>> startedWithFile_;  // each piece started, the file then
  std::vector<PieceCame> came_;
  std::optional<LongSynthesisEnd> end_;
  std::optional<LongSynthesis> synthesis_;
};

struct RetryCase {
  const char* label;
  std::vector<http::Outcome> attempts;  // of the second piece; then audio
  std::size_t tries;                    // attempts at that piece
  bool ends;                            // the failure persists: the synthesis ends there
};

void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.label; }

class LongSynthesisRetry : public LongSynthesisRun, public ::testing::WithParamInterface<RetryCase> {};

// A passing failure is tried again, up to three attempts a piece, about 1 s
// and then 2 s apart; any other ends the synthesis at once. Either way the
// pieces before it stay in the file, whole.
TEST_P(LongSynthesisRetry, PassingFailuresAreTriedAgainAndTheRestEndTheSynthesis) {
  std::vector<http::Outcome> script{Audio('a')};
  script.insert(script.end(), GetParam().attempts.begin(), GetParam().attempts.end());
  Script(script);
  const LongSynthesisEnd end = Run(3);

  EXPECT_EQ(sent_.size(), 1 + GetParam().tries + (GetParam().ends ? 0 : 1));
  const std::vector<::testing::Matcher<std::chrono::milliseconds>> allWaits{About(1000ms), About(2000ms)};
  EXPECT_THAT(waits_, ElementsAreArray(allWaits.begin(), allWaits.begin() + (GetParam().tries - 1)));
  EXPECT_EQ(end.piecesWritten, GetParam().ends ? 1u : 3u);
  EXPECT_EQ(std::holds_alternative<AllPiecesCame>(end.outcome), !GetParam().ends);
  // What came stays the audio; a failure writes no more after it.
  const std::string audio = ReadWholeFile(Path());
  ASSERT_FALSE(came_.empty());
  EXPECT_EQ(audio.substr(came_[0].audioStart),
            PieceAudio('a') + (GetParam().ends ? "" : PieceAudio('z') + PieceAudio('z')));
}

using http::FailureKind;

INSTANTIATE_TEST_SUITE_P(
    Failures, LongSynthesisRetry,
    ::testing::Values(
        RetryCase{"droppedOnce", {Failing(FailureKind::Network)}, 2, false},
        RetryCase{"shortBodyOnce", {Failing(FailureKind::ShortBody)}, 2, false},
        RetryCase{"timedOutTwice", {Failing(FailureKind::Timeout), Failing(FailureKind::Timeout)}, 3, false},
        RetryCase{"status503", {Failing(FailureKind::Status, 503)}, 2, false},
        RetryCase{"qpsLimit", {Report("13")}, 2, false}, RetryCase{"concurrencyLimit", {Report("15")}, 2, false},
        RetryCase{"clusterLimit", {Report("18"), Report("18")}, 3, false},
        RetryCase{"serviceBackend", {Report("503")}, 2, false},
        RetryCase{"droppedThrice",
                  {Failing(FailureKind::Network), Failing(FailureKind::Network), Failing(FailureKind::Network)},
                  3,
                  true},
        RetryCase{"rateLimitedThrice", {Report("18"), Report("13"), Report("15")}, 3, true},
        RetryCase{"status404", {Failing(FailureKind::Status, 404)}, 1, true},
        RetryCase{"tls", {Failing(FailureKind::Tls)}, 1, true},
        RetryCase{"tooLarge", {Failing(FailureKind::TooLarge)}, 1, true},
        RetryCase{"tokenRefused", {Report("502")}, 1, true}, RetryCase{"dailyQuota", {Report("4")}, 1, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LongSynthesisRun, EachPieceIsInTheFileBeforeTheNextIsAskedFor) {
  Script({Audio('a'), Audio('b'), Audio('c')});
  const LongSynthesisEnd end = Run(3);
  ASSERT_TRUE(std::holds_alternative<AllPiecesCame>(end.outcome));
  EXPECT_THAT(sent_, ElementsAre("request 0", "request 1", "request 2"));
  EXPECT_THAT(log_, ElementsAre("start 0", "came 0", "start 1", "came 1", "start 2", "came 2"));
  ASSERT_EQ(came_.size(), 3u);
  EXPECT_THAT(onDisk_, ElementsAre(0, came_[0].fileSize, came_[1].fileSize));
  // Each piece is handed on as it stands in the file, the file whole at the end.
  const std::string audio = ReadWholeFile(Path());
  EXPECT_EQ(audio.size(), came_[2].fileSize);
  std::uint64_t at = came_[0].audioStart;
  for (const PieceCame& came : came_) {
    EXPECT_EQ(audio.substr(at, came.audio.size()), came.audio);
    at += came.audio.size();
    // Ten frames of an MPEG-2 layer III stream at 16 kHz, 576 samples each.
    EXPECT_EQ(came.samples, 10u * 576);
    EXPECT_EQ(came.sampleRate, 16000);
  }
  EXPECT_EQ(at, audio.size());
}

// Each reply gives its frames alone, tags and its own header frame dropped;
// the file leads with the header frame that counts them all.
TEST_F(LongSynthesisRun, TheFileIsTheJoinOfTheRepliesInOrder) {
  const std::vector<std::string> replies{Id3v2Tag(20) + Frame(kMpeg2Layer3Mono, 'a') + Id3v1Tag(),
                                         Frame(kMpeg2Layer3Mono32, 'b'),
                                         Frame(kMpeg2Layer3Mono, 'c', true) + ApeTag("title")};
  Script({http::Reply{200, "audio/mp3", replies[0]}, http::Reply{200, "audio/mp3", replies[1]},
          http::Reply{200, "audio/mp3", replies[2]}});
  ASSERT_TRUE(std::holds_alternative<AllPiecesCame>(Run(3).outcome));
  Mp3Join join;
  std::string parts;
  for (const std::string& reply : replies) parts += std::get<JoinedPiece>(join.Append(reply)).audio;
  EXPECT_EQ(parts, Frame(kMpeg2Layer3Mono, 'a') + Frame(kMpeg2Layer3Mono32, 'b') + Frame(kMpeg2Layer3Mono, 'c', true));
  EXPECT_EQ(join.HeaderFrame().substr(13, 4), "Xing");
  EXPECT_EQ(ReadWholeFile(Path()), join.HeaderFrame() + parts);
}

struct UnusableCase {
  const char* label;
  std::vector<http::Outcome> replies;
  UnusableAudio unusable;
};

void PrintTo(const UnusableCase& c, std::ostream* out) { *out << c.label; }

class LongSynthesisUnusable : public LongSynthesisRun, public ::testing::WithParamInterface<UnusableCase> {};

// A piece without a whole frame, or of another form than the first, ends
// the synthesis as the service's fault: no request after it, nothing of it
// written, the pieces before it kept.
TEST_P(LongSynthesisUnusable, EndsTheSynthesisKeepingThePiecesBefore) {
  Script(GetParam().replies);
  const LongSynthesisEnd end = Run(5);
  ASSERT_TRUE(std::holds_alternative<UnusableAudio>(end.outcome));
  EXPECT_EQ(std::get<UnusableAudio>(end.outcome), GetParam().unusable);
  EXPECT_EQ(sent_.size(), GetParam().unusable.piece + 1);
  EXPECT_EQ(end.piecesWritten, GetParam().unusable.piece);
  EXPECT_EQ(std::filesystem::exists(Path()), GetParam().unusable.piece > 0);
}

http::Outcome Reply(std::string body) { return http::Reply{200, "audio/mp3", std::move(body)}; }

INSTANTIATE_TEST_SUITE_P(
    Replies, LongSynthesisUnusable,
    ::testing::Values(UnusableCase{"noFrameInPieceOne", {Reply("ID3 audio")}, {0, JoinFault::NoAudio}},
                      UnusableCase{"emptyPieceThree", {Audio('a'), Audio('b'), Reply("")}, {2, JoinFault::NoAudio}},
                      UnusableCase{"otherSampleRateInPieceFour",
                                   {Audio('a'), Audio('b'), Audio('c'), Reply(Frame(kMpeg2Layer3Mono8))},
                                   {3, JoinFault::FormDiffers}},
                      UnusableCase{"stereoInTheLastPiece",
                                   {Audio('a'), Audio('b'), Audio('c'), Audio('d'), Reply(Frame(kMpeg2Layer3Stereo))},
                                   {4, JoinFault::FormDiffers}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LongSynthesisRun, AFailureAtTheFirstPieceLeavesNoFile) {
  Script({Failing(FailureKind::Tls)});
  const LongSynthesisEnd end = Run(3);
  EXPECT_TRUE(std::holds_alternative<NetworkFailure>(end.outcome));
  EXPECT_EQ(end.piecesWritten, 0u);
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

// 停止 during the wait before another attempt ends it at once: no attempt
// after it, and the pieces that came stay.
TEST_F(LongSynthesisRun, AStopDuringAWaitEndsTheSynthesisWithNoRequestAfterIt) {
  Script({Audio('a'), Failing(FailureKind::Network)});
  // 停止 is pressed on the owner's thread while the worker waits.
  realWaits_ = true;
  onWait_ = [this] {
    std::lock_guard lock(mutex_);
    posted_.push_back([this] { synthesis_->Stop(); });
    posting_.notify_all();
  };
  const LongSynthesisEnd end = Run(3);
  EXPECT_TRUE(std::holds_alternative<SynthesisStopped>(end.outcome));
  EXPECT_EQ(sent_.size(), 2u);
  EXPECT_EQ(end.piecesWritten, 1u);
  EXPECT_EQ(ReadWholeFile(Path()).substr(came_[0].audioStart), PieceAudio('a'));
}

// 停止 or a close at once after 生成 ends it stopped, most often before the
// worker has started a piece; what came before the stop is kept. Which comes
// first is the threads' race, so it is run many times.
TEST_F(LongSynthesisRun, AStopAtOnceEndsItKeepingWhatCame) {
  stopAtOnce_ = true;
  for (int round = 0; round < 50; ++round) {
    end_.reset();
    came_.clear();
    std::filesystem::remove(Path());
    const LongSynthesisEnd end = Run(3);
    const bool stopped = std::holds_alternative<SynthesisStopped>(end.outcome);
    EXPECT_TRUE(stopped || end.piecesWritten == 3u) << "round " << round;
    EXPECT_EQ(end.piecesWritten, came_.size()) << "round " << round;
    EXPECT_EQ(std::filesystem::exists(Path()), end.piecesWritten > 0) << "round " << round;
  }
}

// Several pieces in flight against a sender that holds each piece's first
// attempt until a batch of them is in flight at once, then answers the batch
// from its last piece to its first, each once the one after it has been
// answered: the replies come out of order. A later attempt is answered once
// another attempt is in flight beside it or after kCompany, so that attempts
// sent together are seen in flight together. Each piece's audio is its own,
// 'a' for the first.
class LongSynthesisInFlight : public LongSynthesisRun {
 protected:
  // A batch that never fills is answered with a failure after this.
  static constexpr auto kHeldAtMost = 10s;
  static constexpr auto kCompany = 200ms;

  void TearDown() override {
    synthesis_.reset();  // before the sender's state goes
    LongSynthesisRun::TearDown();
  }

  http::Outcome Answer(const http::Route& route, const std::string& request) override {
    const std::size_t index = std::stoul(request.substr(request.find(' ') + 1));
    std::unique_lock lock(mutex_);
    sent_.push_back(request);
    mostInFlight_ = std::max(mostInFlight_, ++inFlight_);
    if (rateLimited_) mostInFlightSinceRateLimit_ = std::max(mostInFlightSinceRateLimit_, inFlight_);
    sending_.notify_all();
    if (inFlight_ == stopAt_) {
      posted_.push_back([this] { synthesis_->Stop(); });
      posting_.notify_all();
    }
    if (!answered_.insert(index).second) {
      sending_.wait_for(lock, route.stop, kCompany, [this] { return inFlight_ > 1; });
      return Reply(index);
    }
    forming_.push_back(index);
    if (forming_.size() == batches_[std::min(batch_, batches_.size() - 1)]) {
      std::sort(forming_.begin(), forming_.end(), std::greater<>());
      turns_.insert(turns_.end(), forming_.begin(), forming_.end());
      forming_.clear();
      ++batch_;
      turn_.notify_all();
    }
    if (!turn_.wait_for(lock, route.stop, kHeldAtMost, [&] { return !turns_.empty() && turns_.front() == index; })) {
      std::erase(forming_, index);
      std::erase(turns_, index);
      --inFlight_;
      if (route.stop.stop_requested()) {
        ++cancelled_;
        return Failing(FailureKind::Cancelled);
      }
      stalled_ = true;
      return Failing(FailureKind::Tls);
    }
    turns_.pop_front();
    turn_.notify_all();
    answerOrder_.push_back(index);
    return Reply(index);
  }

  // The pieces asked for and not yet in the file when a piece from `from` on
  // started, itself included: the most of them.
  std::size_t MostHeld(std::size_t from) const {
    std::size_t most = 0;
    for (const auto& [index, size] : startedWithFile_) {
      if (index < from) continue;
      const auto inFile =
          std::count_if(came_.begin(), came_.end(), [&](const PieceCame& came) { return came.fileSize <= size; });
      most = std::max(most, index + 1 - static_cast<std::size_t>(inFile));
    }
    return most;
  }

  std::string JoinedAudio(std::size_t pieces) const {
    std::string audio;
    for (std::size_t index = 0; index < pieces; ++index) audio += PieceAudio(static_cast<char>('a' + index));
    return audio;
  }

  std::vector<std::size_t> batches_;  // each batch's size, in turn; the last stands for the rest
  std::map<std::size_t, std::deque<http::Outcome>> answers_;  // by piece, for its attempts; then its audio
  std::size_t stopAt_ = 0;                                    // 停止 is pressed when this many are in flight
  std::size_t inFlight_ = 0;
  std::size_t mostInFlight_ = 0;
  std::size_t mostInFlightSinceRateLimit_ = 0;
  std::size_t cancelled_ = 0;             // ended by their route's stop
  bool stalled_ = false;                  // a batch never filled
  std::vector<std::size_t> answerOrder_;  // of the first attempts
  std::condition_variable_any sending_;   // an attempt has come

 private:
  // With mutex_ held.
  http::Outcome Reply(std::size_t index) {
    --inFlight_;
    std::deque<http::Outcome>& answers = answers_[index];
    if (answers.empty()) return Audio(static_cast<char>('a' + index));
    http::Outcome outcome = answers.front();
    answers.pop_front();
    if (const auto* reply = std::get_if<http::Reply>(&outcome); reply && reply->contentType == "application/json") {
      rateLimited_ = true;
    }
    return outcome;
  }

  std::condition_variable_any turn_;
  std::set<std::size_t> answered_;  // pieces whose first attempt came
  std::vector<std::size_t> forming_;
  std::deque<std::size_t> turns_;
  std::size_t batch_ = 0;
  bool rateLimited_ = false;
};

std::vector<std::size_t> CameIndices(const std::vector<PieceCame>& came) {
  std::vector<std::size_t> indices;
  for (const PieceCame& piece : came) indices.push_back(piece.index);
  return indices;
}

// Replies that come out of order are still joined and heard in the text's
// order, each piece started before it comes.
TEST_F(LongSynthesisInFlight, RepliesOutOfOrderAreJoinedInTheTextsOrder) {
  jobs_ = 3;
  batches_ = {3};
  const LongSynthesisEnd end = Run(6);
  ASSERT_TRUE(std::holds_alternative<AllPiecesCame>(end.outcome));
  EXPECT_THAT(answerOrder_, ElementsAre(2, 1, 0, 5, 4, 3));
  EXPECT_THAT(CameIndices(came_), ElementsAre(0, 1, 2, 3, 4, 5));
  for (std::size_t index = 0; index < 6; ++index) {
    const auto started = std::find(log_.begin(), log_.end(), "start " + std::to_string(index));
    EXPECT_LT(started, std::find(log_.begin(), log_.end(), "came " + std::to_string(index))) << index;
  }
  const std::string audio = ReadWholeFile(Path());
  ASSERT_FALSE(came_.empty());
  EXPECT_EQ(audio.substr(came_[0].audioStart), JoinedAudio(6));
  EXPECT_EQ(audio.size(), came_.back().fileSize);
}

// No more than `jobs` requests at once, and no more pieces held, on their
// way or come, than that besides the file.
TEST_F(LongSynthesisInFlight, AtMostJobsPiecesAreInFlightOrHeld) {
  jobs_ = 3;
  batches_ = {3};
  ASSERT_TRUE(std::holds_alternative<AllPiecesCame>(Run(9).outcome));
  EXPECT_EQ(mostInFlight_, 3u);
  EXPECT_EQ(MostHeld(0), 3u);
  EXPECT_FALSE(stalled_);
}

// A rate-limit reply halves the requests in flight for the rest of the
// synthesis; its piece is tried again as ever.
TEST_F(LongSynthesisInFlight, ARateLimitReplyHalvesTheRequestsInFlight) {
  jobs_ = 4;
  batches_ = {4, 2};
  answers_[0] = {Report("18")};
  const LongSynthesisEnd end = Run(10);
  ASSERT_TRUE(std::holds_alternative<AllPiecesCame>(end.outcome));
  EXPECT_THAT(waits_, ElementsAre(About(1000ms)));
  EXPECT_EQ(std::count(sent_.begin(), sent_.end(), "request 0"), 2);
  EXPECT_EQ(MostHeld(0), 4u);
  EXPECT_EQ(MostHeld(4), 2u);
  EXPECT_EQ(mostInFlightSinceRateLimit_, 2u);
  EXPECT_EQ(ReadWholeFile(Path()).substr(came_[0].audioStart), JoinedAudio(10));
}

// Pieces refused together are not tried again together: each waits a time
// of its own, and their retries take turns within the jobs left.
TEST_F(LongSynthesisInFlight, PiecesRefusedTogetherAreTriedAgainInTurnAfterWaitsOfTheirOwn) {
  jobs_ = 4;
  batches_ = {4, 1};
  for (std::size_t piece = 0; piece < 4; ++piece) answers_[piece] = {Report("18")};
  const LongSynthesisEnd end = Run(6);
  ASSERT_TRUE(std::holds_alternative<AllPiecesCame>(end.outcome));
  ASSERT_EQ(waits_.size(), 4u);
  EXPECT_THAT(waits_, ::testing::Each(About(1000ms)));
  EXPECT_EQ(std::set(waits_.begin(), waits_.end()).size(), 4u) << "no two alike";
  // Four refusals leave one job.
  EXPECT_EQ(mostInFlightSinceRateLimit_, 1u);
  EXPECT_EQ(ReadWholeFile(Path()).substr(came_[0].audioStart), JoinedAudio(6));
}

// While a refused piece waits out a rate limit, no other piece starts, though
// the jobs left would allow it.
TEST_F(LongSynthesisInFlight, ARateLimitHoldsBackTheNextStartWhileItsPieceWaits) {
  jobs_ = 4;
  batches_ = {4, 1};
  answers_[3] = {Report("18")};  // answered first
  bool sentDuringTheWait = false;
  onWait_ = [&] {
    std::unique_lock lock(mutex_);
    const std::size_t sent = sent_.size();
    // Long enough for the pieces before it to come and the next to start.
    sentDuringTheWait = sending_.wait_for(lock, 500ms, [&] { return sent_.size() > sent; });
  };
  const LongSynthesisEnd end = Run(6);
  ASSERT_TRUE(std::holds_alternative<AllPiecesCame>(end.outcome));
  EXPECT_FALSE(sentDuringTheWait);
  EXPECT_EQ(ReadWholeFile(Path()).substr(came_[0].audioStart), JoinedAudio(6));
}

// A failure that persists ends the synthesis at its piece: the pieces before
// it stay in the file, a later one that came is not written, and nothing is
// asked for after it; what was still in flight is cancelled.
TEST_F(LongSynthesisInFlight, AFailureEndsItWithThePiecesBeforeItAndNoneAfter) {
  jobs_ = 3;
  batches_ = {3};
  answers_[1] = {Failing(FailureKind::Network), Failing(FailureKind::Network), Failing(FailureKind::Network)};
  const LongSynthesisEnd end = Run(6);
  ASSERT_TRUE(std::holds_alternative<NetworkFailure>(end.outcome));
  EXPECT_EQ(end.piecesWritten, 1u);
  EXPECT_THAT(answerOrder_, ElementsAre(2, 1, 0));
  EXPECT_THAT(CameIndices(came_), ElementsAre(0));
  EXPECT_EQ(std::count(sent_.begin(), sent_.end(), "request 1"), 3);
  EXPECT_THAT(sent_,
              ::testing::Not(::testing::AnyOf(::testing::Contains("request 4"), ::testing::Contains("request 5"))));
  EXPECT_FALSE(stalled_);
  EXPECT_EQ(inFlight_, 0u);
  EXPECT_EQ(ReadWholeFile(Path()).substr(came_[0].audioStart), PieceAudio('a'));
}

// 停止 with several requests in flight ends them all through their stop, not
// by their own end, and nothing is written.
TEST_F(LongSynthesisInFlight, AStopCancelsEveryRequestInFlight) {
  jobs_ = 3;
  batches_ = {4};  // never filled: each request stays in flight
  stopAt_ = 3;
  const LongSynthesisEnd end = Run(5);
  EXPECT_TRUE(std::holds_alternative<SynthesisStopped>(end.outcome));
  EXPECT_EQ(cancelled_, 3u);
  EXPECT_FALSE(stalled_);
  EXPECT_EQ(sent_.size(), 3u);
  EXPECT_EQ(end.piecesWritten, 0u);
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST(WaitUnlessStopped, EndsAtTheStopAndSaysSo) {
  std::stop_source stop;
  EXPECT_TRUE(WaitUnlessStopped(1ms, stop.get_token()));
  std::jthread stopper([&stop] {
    std::this_thread::sleep_for(100ms);
    stop.request_stop();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitUnlessStopped(60s, stop.get_token()));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << "ended by the stop, not by the time";
}

}  // namespace
}  // namespace quillora
