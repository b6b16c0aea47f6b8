// The real player's run of pieces, heard on a sound server of the test's own:
// pieces joined into the file while it plays are heard as one sound, a piece
// that comes late is waited for with nothing lost, pieces far ahead are read
// from the file as they play rather than held, stop silences and ends the
// run, and a new open closes what was open. The pieces are cut at frames from
// one tone that lame encodes at the service's form, so they have no lead-in
// or lead-out of their own: every silence heard inside the run is the
// player's.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <vector>

#include "app/MediaModule.h"
#include "platform/files/FileIo.h"
#include "synthesis/Mp3Join.h"
#include "tests/support/memory/HeapInUse.h"
#include "tests/support/sound/Listening.h"
#include "ui/MediaPlayerWidget.h"
#include "ui/Unit1.h"

namespace quillora {

using namespace testing;

namespace {

const char* const kHello = QUILLORA_FIXTURES "/hello.mp3";

// What a listener may hear at most: silence at a join beyond the pieces' own
// lead-out and lead-in, and sound after 停止.
constexpr auto kJoinSilence = 150ms;
constexpr auto kStopSilences = 200ms;

// MPEG-2 layer III, 16 kHz mono at 32 kbit/s: 72 * 32000 / 16000 bytes, never
// padded, and 576 samples.
constexpr std::size_t kFrameBytes = 144;
constexpr auto kFrameLasts = 36ms;
constexpr int kFramesAPiece = 42;
constexpr auto kPieceLasts = kFramesAPiece * kFrameLasts;
constexpr int kToneRate = 16000;
constexpr int kToneSeconds = 12;

// Silences shorter than this are not told apart from the sound around them.
constexpr auto kTick = 20ms;

// The place the synthesis keeps at the start of the joined file for its
// header frame, written only once every piece is in.
const std::string kHeaderSlot(kFrameBytes, '\0');

void UseTheBuiltModule(MediaPlayerWidget& widget) {
  widget.SetBackendFactory(MediaModulePlayers(QStringLiteral(QUILLORA_MEDIA_MODULE)));
}

std::string ReadFile(const QString& path) {
  std::ifstream file(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A 440 Hz tone at half scale, in the form the service answers, as the join
// gives it: frames only. Empty when lame fails.
std::string ToneFrames(const QTemporaryDir& folder) {
  std::string samples;
  for (int i = 0; i < kToneSeconds * kToneRate; ++i) {
    const auto sample = static_cast<std::int16_t>(16384 * std::sin(2 * std::numbers::pi * 440 * i / kToneRate));
    samples += static_cast<char>(sample & 0xFF);
    samples += static_cast<char>(sample >> 8 & 0xFF);
  }
  const QString raw = folder.filePath(QStringLiteral("tone.raw"));
  const QString mp3 = folder.filePath(QStringLiteral("tone.mp3"));
  std::ofstream(raw.toStdString(), std::ios::binary) << samples;
  const int exit = QProcess::execute(
      QStringLiteral("lame"), {"--quiet", "-r", "-s", "16", "--bitwidth", "16", "--signed", "--little-endian", "-m",
                               "m", "-b", "32", "--cbr", "--nores", "--resample", "16", raw, mp3});
  if (exit != 0) return {};
  Mp3Join join;
  const JoinStep frames = join.Append(ReadFile(mp3));
  return std::holds_alternative<JoinedPiece>(frames) ? std::get<JoinedPiece>(frames).audio : std::string();
}

// The sounds heard between the two moments, parted by the silences longer
// than kTick between them.
std::vector<Heard> SoundsBetween(Listening& listening, SoundClock::time_point from, SoundClock::time_point to) {
  std::vector<Heard> sounds;
  for (auto tick = from; tick < to; tick += kTick) {
    const auto heard = listening.Between(tick, std::min(tick + kTick, to));
    if (!heard) continue;
    if (!sounds.empty() && heard->first - sounds.back().last <= kTick) {
      sounds.back().last = heard->last;
    } else {
      sounds.push_back(*heard);
    }
  }
  return sounds;
}

SoundClock::duration Span(const std::vector<Heard>& sounds) { return sounds.back().last - sounds.front().first; }

SoundClock::duration SoundLength(const std::vector<Heard>& sounds) {
  SoundClock::duration length{};
  for (const Heard& sound : sounds) length += sound.Length();
  return length;
}

// The silences between the sounds, longest first.
std::vector<SoundClock::duration> Silences(const std::vector<Heard>& sounds) {
  std::vector<SoundClock::duration> silences;
  for (std::size_t i = 1; i < sounds.size(); ++i) silences.push_back(sounds[i].first - sounds[i - 1].last);
  std::sort(silences.rbegin(), silences.rend());
  return silences;
}

QString Described(const std::vector<Heard>& sounds) {
  if (sounds.empty()) return QStringLiteral("silence");
  QString text = QStringLiteral("%1 sound(s), %2 s of sound over %3 s; silences:")
                     .arg(sounds.size())
                     .arg(Seconds(SoundLength(sounds)), 0, 'f', 3)
                     .arg(Seconds(Span(sounds)), 0, 'f', 3);
  for (const auto silence : Silences(sounds)) text += QStringLiteral(" %1").arg(Seconds(silence), 0, 'f', 3);
  return text;
}

// Heard once whole, as HelloHeardWhole has it: not cut short, not twice.
bool LastsAbout(SoundClock::duration heard, SoundClock::duration audio) {
  return heard > audio - 120ms && heard < audio + 400ms;
}

}  // namespace

class MediaPlayerPiecesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Listening> listening_;
  QTemporaryDir folder_;
  std::string tone_;
  // The joined file the run plays, written as the synthesis writes it.
  std::optional<GrowingFile> joined_;
  std::uint64_t joinedSize_ = 0;

  // The piece after `index` others, each kFramesAPiece frames of the tone.
  std::string_view Piece(int index) const {
    return std::string_view(tone_).substr(std::size_t(index) * kFramesAPiece * kFrameBytes,
                                          kFramesAPiece * kFrameBytes);
  }
  int TonePieces() const { return static_cast<int>(tone_.size() / (kFramesAPiece * kFrameBytes)); }

  // Opens a run over a new joined file of that name, as yet without audio.
  void OpenPieces(MediaPlayerWidget& widget, const QString& name) {
    const std::filesystem::path path = folder_.filePath(name).toStdString();
    joined_.emplace(path);
    joined_->Append(kHeaderSlot);
    joinedSize_ = kHeaderSlot.size();
    widget.OpenPieces(path, joinedSize_);
  }

  // Joins the audio into the file, then tells the player how far it reaches.
  void Append(MediaPlayerWidget& widget, std::string_view audio) {
    joined_->Append(audio);
    joinedSize_ += audio.size();
    widget.PiecesReach(joinedSize_);
  }

  // Opens a run and plays its first piece, after the wait the window keeps.
  SoundClock::time_point StartPieces(MediaPlayerWidget& widget) {
    OpenPieces(widget, QStringLiteral("joined.mp3"));
    Append(widget, Piece(0));
    SleepUntil(SoundClock::now() + kWaitBeforePlaying);
    widget.Play();
    return SoundClock::now();
  }

 private slots:
  void initTestCase() {
    listening_ = StartListening();
    QVERIFY2(listening_ != nullptr, "no sound server");
    tone_ = ToneFrames(folder_);
    // Whole frames of the one form, so the cuts below fall between frames.
    QVERIFY(tone_.size() >= 5 * kFramesAPiece * kFrameBytes);
    QCOMPARE(tone_.size() % kFrameBytes, 0u);
    for (std::size_t frame = 0; frame < tone_.size(); frame += kFrameBytes) {
      QCOMPARE(static_cast<unsigned char>(tone_[frame]), 0xFFu);
      QCOMPARE(static_cast<unsigned char>(tone_[frame + 1]), 0xF3u);
    }
  }
  void cleanupTestCase() { listening_.reset(); }

  // Well ahead, as a fast service sends them, or shortly before the audio
  // before each ends, yet early enough that nothing need wait.
  void PiecesAppendedWhilePlayingAreHeardAsOneSound_data() {
    QTest::addColumn<bool>("justInTime");
    QTest::newRow("well ahead") << false;
    QTest::newRow("just in time") << true;
  }
  void PiecesAppendedWhilePlayingAreHeardAsOneSound() {
    QFETCH(bool, justInTime);
    constexpr int kPieces = 4;
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    const auto played = StartPieces(widget);
    for (int piece = 1; piece < kPieces; ++piece) {
      SleepUntil(justInTime ? played + piece * kPieceLasts - 300ms : played + piece * 300ms);
      Append(widget, Piece(piece));
    }
    widget.EndPieces();
    const auto sounds = SoundsBetween(*listening_, played, played + kPieces * kPieceLasts + 1500ms);
    qInfo("%s", qPrintable(Described(sounds)));
    QVERIFY(!sounds.empty());
    QVERIFY2(Silences(sounds).empty() || Silences(sounds).front() < kJoinSilence, qPrintable(Described(sounds)));
    QVERIFY2(LastsAbout(Span(sounds), kPieces * kPieceLasts), qPrintable(Described(sounds)));
  }

  // The fourth of five pieces comes three seconds after the audio before it
  // ended: the sound stops, and when the piece comes it goes on from where it
  // stopped, as a piece in time would follow. The join keeps bytes that are
  // no frame, as a reply may end with: they hold no audio to wait for.
  void ALatePieceIsWaitedForWithNothingLost_data() {
    QTest::addColumn<QByteArray>("trailing");
    QTest::newRow("whole frames") << QByteArray();
    QTest::newRow("bytes that are no frame after them") << QByteArray(100, 'a');
  }
  void ALatePieceIsWaitedForWithNothingLost() {
    QFETCH(QByteArray, trailing);
    constexpr int kPieces = 5;
    constexpr int kLate = 3;
    constexpr auto kStall = 3s;
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    const auto played = StartPieces(widget);
    SleepUntil(played + 300ms);
    for (int piece = 1; piece < kLate; ++piece) Append(widget, Piece(piece));
    Append(widget, trailing.toStdString());
    SleepUntil(played + kLate * kPieceLasts + kStall);
    const auto came = SoundClock::now();
    for (int piece = kLate; piece < kPieces; ++piece) Append(widget, Piece(piece));
    widget.EndPieces();
    const auto sounds = SoundsBetween(*listening_, played, came + (kPieces - kLate) * kPieceLasts + 1500ms);
    qInfo("%s", qPrintable(Described(sounds)));
    QVERIFY(!sounds.empty());
    qInfo("first sound %.3f s after play", Seconds(sounds.front().first - played));
    QVERIFY2(LastsAbout(SoundLength(sounds), kPieces * kPieceLasts), qPrintable(Described(sounds)));
    // One wait, no silence elsewhere that a join would not be allowed, and
    // sound again as the piece comes.
    const auto silences = Silences(sounds);
    QVERIFY2(silences.size() >= 1 && silences.front() > kStall - kJoinSilence, qPrintable(Described(sounds)));
    QVERIFY2(silences.size() == 1 || silences[1] < kJoinSilence, qPrintable(Described(sounds)));
    const auto resumed = std::adjacent_find(sounds.begin(), sounds.end(),
                                            [&](const Heard& before, const Heard& next) {
                                              return next.first - before.last == silences.front();
                                            }) +
                         1;
    qInfo("sound again %.3f s after the late piece came", Seconds(resumed->first - came));
    QVERIFY(resumed->first - came < kJoinSilence);
  }

  // Pieces that come far faster than they play, as from a fast service, an
  // hour of them within moments: the run reads them from the file as it
  // plays, holding a few seconds, so the memory in use grows by far less
  // than the pieces come to; and they are heard as one sound from the first
  // on.
  void PiecesFarAheadAreReadFromTheFileAsTheyPlay() {
    constexpr int kPieces = 6000;
    constexpr auto kHeard = 4 * kPieceLasts;
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    const auto played = StartPieces(widget);
    SleepUntil(played + 300ms);
    const std::size_t before = HeapInUse();
    for (int piece = 1; piece < kPieces; ++piece) Append(widget, Piece(piece % TonePieces()));
    const auto sounds = SoundsBetween(*listening_, played, played + kHeard);
    const std::size_t after = HeapInUse();
    widget.Stop();
    qInfo("%s", qPrintable(Described(sounds)));
    QVERIFY(!sounds.empty());
    QVERIFY2(Silences(sounds).empty() || Silences(sounds).front() < kJoinSilence, qPrintable(Described(sounds)));
    QVERIFY2(sounds.back().last > played + kHeard - kJoinSilence, qPrintable(Described(sounds)));
    const double appendedMegabytes = static_cast<double>(joinedSize_) / 1e6;
    const double grownMegabytes = (static_cast<double>(after) - static_cast<double>(before)) / 1e6;
    qInfo("the memory in use grew %.1f MB with %.1f MB of pieces ahead", grownMegabytes, appendedMegabytes);
    QVERIFY2(grownMegabytes < appendedMegabytes / 2, qPrintable(QString::number(grownMegabytes)));
  }

  // A reply that comes after 停止 is not heard either, and the run has ended:
  // nothing is open to play.
  void StopSilencesAndEndsThePieces_data() {
    QTest::addColumn<bool>("whileWaiting");
    QTest::newRow("while playing") << false;
    QTest::newRow("while waiting for a piece") << true;
  }
  void StopSilencesAndEndsThePieces() {
    QFETCH(bool, whileWaiting);
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    const auto played = StartPieces(widget);
    SleepUntil(played + (whileWaiting ? kPieceLasts + 600ms : kPieceLasts / 2));
    const auto stopped = SoundClock::now();
    widget.Stop();
    Append(widget, Piece(1));
    widget.EndPieces();
    QVERIFY_THROWS_EXCEPTION(std::exception, widget.Play());
    const auto before = listening_->Between(played, stopped + kStopSilences);
    QVERIFY(before.has_value());
    qInfo("last sound %.3f s after stop", Seconds(before->last - stopped));
    QVERIFY(!listening_->Between(stopped + kStopSilences, stopped + 2s).has_value());
  }

  // Only what was opened last is heard: the run or the file before it ends.
  void OpeningClosesWhatWasOpen_data() {
    QTest::addColumn<bool>("firstPieces");
    QTest::addColumn<bool>("thenPieces");
    QTest::newRow("a file after pieces") << true << false;
    QTest::newRow("pieces after a file") << false << true;
    QTest::newRow("pieces after pieces") << true << true;
  }
  void OpeningClosesWhatWasOpen() {
    QFETCH(bool, firstPieces);
    QFETCH(bool, thenPieces);
    constexpr int kLong = 5;
    const std::string longTone(Piece(0).data(), kLong * kFramesAPiece * kFrameBytes);
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    if (firstPieces) {
      StartPieces(widget);
      Append(widget, std::string_view(longTone).substr(Piece(0).size()));
      widget.EndPieces();
    } else {
      const QString file = folder_.filePath(QStringLiteral("long.mp3"));
      std::ofstream(file.toStdString(), std::ios::binary) << longTone;
      OpenAndPlay(widget, file.toStdString());
    }
    SleepUntil(SoundClock::now() + 700ms);
    const auto reopened = SoundClock::now();
    if (thenPieces) {
      OpenPieces(widget, QStringLiteral("next.mp3"));
      Append(widget, Piece(0));
      widget.EndPieces();
      widget.Play();
    } else {
      OpenAndPlay(widget, kHello);
    }
    const auto heard = listening_->Between(reopened, reopened + 3s);
    QVERIFY(heard.has_value());
    qInfo("heard %.3f s after the open", Seconds(heard->Length()));
    QVERIFY(thenPieces ? LastsAbout(heard->Length(), kPieceLasts) : HelloHeardWhole(heard));
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::MediaPlayerPiecesTest)
#include "MediaPlayerPiecesTest.moc"
