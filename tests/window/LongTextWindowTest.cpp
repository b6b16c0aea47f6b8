// A text of several pieces through the window, against the loopback fake of
// the service as documented today and a recording player: the first piece
// played while the rest still come, 停止, a close, 播放 and the exports meanwhile,
// and the passing failures tried again.
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <iterator>
#include <thread>

#include "synthesis/Mp3Join.h"
#include "tests/support/sound/Mp3Frames.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/LimitedMemo.h"

namespace quillora {

using namespace testing;
using namespace std::chrono_literals;

namespace {

std::string Fixture() {
  std::ifstream file(QUILLORA_FIXTURES "/hello.mp3", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The reply to each request: real MP3 frames, after the given delay.
wire::ReplyScript AudioReply(std::chrono::milliseconds delay = 0ms) {
  return {HttpReply("200 OK", "audio/mp3", Fixture()), delay};
}

wire::ReplyScript ReportReply(int errNo) {
  const std::string report = R"({"err_no":)" + std::to_string(errNo) + R"(,"err_msg":"limit","sn":"x","idx":1})";
  return {HttpReply("200 OK", "application/json", report)};
}

// A connection the service drops as soon as it has read the request.
wire::ReplyScript DroppedReply() { return {std::string(), 0ms, 0, 0ms, wire::AfterReply::Reset}; }

// Five sentences of 60 Chinese characters, on lines of their own: five requests.
std::u16string FivePieceText() {
  std::u16string text;
  for (int sentence = 0; sentence < 5; ++sentence) text += std::u16string(59, u'中') + u"。\r\n";
  return text;
}

std::u16string Cleaned(std::u16string text) {
  std::erase(text, u'\r');
  std::erase(text, u'\n');
  return text;
}

// The frames of the fixture as the join keeps them, and so the player gets them.
std::string FixtureFrames() {
  Mp3Join join;
  return std::get<JoinedPiece>(join.Append(Fixture())).audio;
}

// What one piece of the fixture lasts, in milliseconds.
double FixtureMs() {
  Mp3Join join;
  const auto joined = std::get<JoinedPiece>(join.Append(Fixture()));
  return 1000.0 * static_cast<double>(joined.frames * joined.samplesPerFrame) / joined.sampleRate;
}

// The start of each cue of a SubRip file, in milliseconds, and its text.
QList<QPair<int, QString>> SrtCues(const QByteArray& srt) {
  QList<QPair<int, QString>> cues;
  const QStringList blocks = QString::fromUtf8(srt.mid(3)).split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
  for (const QString& block : blocks) {
    const QStringList lines = block.split(QStringLiteral("\r\n"));
    const QTime start = QTime::fromString(lines.value(1).left(12), QStringLiteral("hh:mm:ss,zzz"));
    cues.append({start.msecsSinceStartOfDay(), lines.mid(2).join(u'\n')});
  }
  return cues;
}

// Calls the action once panel 0 begins with the text.
void WhenPanelStarts(const TForm1& form, const QString& text, std::function<void()> action) {
  auto* timer = new QTimer(const_cast<TForm1*>(&form));
  QObject::connect(timer, &QTimer::timeout, timer, [&form, text, action, timer] {
    if (!Panel(form, 0).startsWith(text)) return;
    timer->stop();
    action();
  });
  timer->start(0);
}

}  // namespace

class LongTextWindowTest : public QObject {
  Q_OBJECT

  void Serve(std::vector<wire::ReplyScript> replies) {
    wire::ServiceSettings settings;
    settings.speechServiceLimits = true;
    synthesis_ = std::make_unique<wire::FakeService>(settings, std::move(replies));
    world_->endpointOfSynthesis = synthesis_->Address();
    world_->tls = synthesis_->Trust();
  }
  std::unique_ptr<TForm1> Open() {
    auto form = std::make_unique<TForm1>(world_->MakeServices());
    form->show();
    Control<QLineEdit>(*form, "Edit_Token")->setText(QStringLiteral("tok"));
    Control<LimitedMemo>(*form, "Memo_text")->SetContentText(FivePieceText());
    return form;
  }
  // The handler returns while the pieces still come; the synthesis ends when
  // 生成 is enabled again.
  static bool Ended(const TForm1& form) {
    QTest::qWait(20);
    return Control(form, "Button2")->isEnabled();
  }
  QStringList TemporaryFiles() const {
    return QDir(world_->folder.path()).entryList({QStringLiteral("*.mp3")}, QDir::Files);
  }
  QStringList PlayerEventsOf(const TForm1& form) const {
    QStringList events;
    const QString name = QString::fromStdU16String(form.CurrentAudioName()) + ".mp3";
    for (const QString& event : world_->playerEvents) events << QString(event).replace(name, QStringLiteral("NAME"));
    return events;
  }

  std::unique_ptr<FakeWorld> world_;
  std::unique_ptr<wire::FakeService> synthesis_;

 private slots:
  void init() { world_ = std::make_unique<FakeWorld>(); }
  void cleanup() {
    synthesis_.reset();
    world_.reset();
  }

  // Each piece in a request of its own, in order, the service reading the
  // text whole; the first piece played after the wait while the rest come,
  // each appended as it comes; one file of the joined audio.
  void TheFirstPieceIsPlayedWhileTheRestCome() {
    Serve({AudioReply(300ms)});
    auto form = Open();
    QStringList panels;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
      if (panels.isEmpty() || panels.back() != Panel(*form, 0)) panels << Panel(*form, 0);
    });
    watch.start(0);
    Click(*form, "Button2");
    QVERIFY2(!Control(*form, "Button2")->isEnabled(), "the handler returned while the pieces come");
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*form), 30000);
    watch.stop();

    std::u16string read;
    for (const std::u16string& text : synthesis_->ReadTexts()) read += text;
    QCOMPARE(read, Cleaned(FivePieceText()));
    QVERIFY(world_->prompts->messages.isEmpty());
    QCOMPARE(TemporaryFiles().size(), 1);
    const QString piece = QStringLiteral("piece %1").arg(FixtureFrames().size());
    // Played after the first piece (and the wait), before the others had all
    // come; every piece appended in turn.
    QStringList events = PlayerEventsOf(*form);
    const qsizetype play = events.indexOf(QStringLiteral("play"));
    QVERIFY2(play >= 2 && play < 6, qPrintable(events.join(" | ")));
    events.removeAt(play);
    QCOMPARE(events, (QStringList{"pieces NAME", piece, piece, piece, piece, piece, "end of pieces"}));
    const QByteArray file = ReadFile(QString::fromStdU16String(form->CurrentAudioPath().u16string()));
    QVERIFY(file.endsWith(QByteArray::fromStdString(FixtureFrames() + FixtureFrames())));
    QVERIFY(file.size() > 5 * static_cast<qsizetype>(FixtureFrames().size()));

    // The progress with the piece under way, and from the second the time left.
    QVERIFY(panels.contains(QStringLiteral("正在合成语音请稍候... 1/5")));
    for (int k = 2; k <= 5; ++k) {
      const QString prefix = QStringLiteral("正在合成语音请稍候... %1/5 剩余约").arg(k);
      QVERIFY2(std::any_of(panels.begin(), panels.end(), [&](const QString& p) { return p.startsWith(prefix); }),
               qPrintable(panels.join(" | ")));
    }
    QCOMPARE(Panel(*form, 0), QStringLiteral("..."));
  }

  // 停止 or a close while pieces come: silence, no request after the one in
  // flight, and on a close no temporary audio file left.
  void StoppingOrClosingEndsTheFetching_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("停止") << false;
    QTest::newRow("close") << true;
  }
  void StoppingOrClosingEndsTheFetching() {
    QFETCH(bool, close);
    Serve({AudioReply(300ms)});
    auto form = Open();
    Click(*form, "Button2");
    std::size_t requestsAtTheStop = 0;
    QStringList eventsAtTheStop;
    WhenPanelStarts(*form, QStringLiteral("正在合成语音请稍候... 3/5"), [&] {
      if (close) {
        form->close();
      } else {
        Click(*form, "Button11");
      }
      requestsAtTheStop = synthesis_->Requests().size();
      eventsAtTheStop = world_->playerEvents;
    });
    QTRY_VERIFY_WITH_TIMEOUT(requestsAtTheStop > 0, 30000);
    QTest::qWait(1000);  // as long as two more pieces would take

    QVERIFY(requestsAtTheStop <= 3);
    QCOMPARE(synthesis_->Requests().size(), requestsAtTheStop);
    QCOMPARE(eventsAtTheStop.back(), QStringLiteral("stop"));
    QCOMPARE(world_->playerEvents, eventsAtTheStop);  // nothing fed after it
    QVERIFY(world_->prompts->messages.isEmpty());
    if (close) {
      QVERIFY(TemporaryFiles().isEmpty());
    } else {
      // What came stays the current audio, whole.
      QCOMPARE(TemporaryFiles().size(), 1);
      QVERIFY(ReadFile(QString::fromStdU16String(form->CurrentAudioPath().u16string()))
                  .endsWith(QByteArray::fromStdString(FixtureFrames() + FixtureFrames())));
      QVERIFY(Control(*form, "Button2")->isEnabled());
      QCOMPARE(Panel(*form, 0), QStringLiteral("..."));
    }
  }

  // 停止 pressed while the first piece is on its way to the window's thread:
  // that piece is kept as the current audio, and not heard.
  void APieceOnItsWayWhenStoppedIsNotHeard() {
    Serve({AudioReply(300ms)});
    auto form = Open();
    Click(*form, "Button2");
    // The window's thread busy while the first piece comes and is posted to it.
    std::this_thread::sleep_for(1s);
    Click(*form, "Button11");
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*form), 30000);
    QTest::qWait(1000);  // longer than the wait before playing
    QCOMPARE(world_->playerEvents, QStringList{QStringLiteral("stop")});
    QCOMPARE(TemporaryFiles().size(), 1);
    QVERIFY(!form->CurrentAudioName().empty());
  }

  // 播放 while pieces come plays what came from its start, and then what
  // comes; 导出MP3 says the audio is not whole yet and writes nothing.
  void PlayAndExportWhilePiecesCome() {
    Serve({AudioReply(300ms)});
    auto form = Open();
    const QString target = world_->FilePath(QStringLiteral("export.mp3"));
    world_->prompts->fileAnswers = {target, target};
    Click(*form, "Button2");
    QStringList eventsBefore;
    bool done = false;
    WhenPanelStarts(*form, QStringLiteral("正在合成语音请稍候... 4/5"), [&] {
      eventsBefore = world_->playerEvents;
      Click(*form, "Button8");
      Click(*form, "Button9");
      Click(*form, "Button12");
      done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    QCOMPARE(world_->prompts->messages, QStringList(2, QStringLiteral("语音尚未全部合成,请稍候再导出.")));
    QVERIFY(!QFileInfo::exists(target));
    const QString piece = QStringLiteral("piece %1");
    const std::size_t frames = FixtureFrames().size();
    QCOMPARE(world_->playerEvents.mid(eventsBefore.size()),
             (QStringList{"pieces " + QString::fromStdU16String(form->CurrentAudioName()) + ".mp3",
                          piece.arg(3 * frames), "play"}));

    QTRY_VERIFY_WITH_TIMEOUT(Ended(*form), 30000);
    QCOMPARE(world_->playerEvents.mid(eventsBefore.size() + 3),
             (QStringList{piece.arg(frames), piece.arg(frames), "end of pieces"}));
    Click(*form, "Button9");
    QCOMPARE(world_->prompts->messages.back(), QStringLiteral("保存成功"));
    QCOMPARE(ReadFile(target), ReadFile(QString::fromStdU16String(form->CurrentAudioPath().u16string())));
  }

  // Each piece begins a cue where the pieces before it end, from their
  // frames; the two forms of the export, each through the dialog.
  void SubtitlesOfALongTextInBothForms() {
    Serve({AudioReply()});
    auto form = Open();
    Click(*form, "Button2");
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*form), 30000);
    const QString srt = world_->FilePath(QStringLiteral("speech.srt"));
    const QString lrc = world_->FilePath(QStringLiteral("speech.lrc"));
    world_->prompts->fileAnswers = {srt, lrc};
    Click(*form, "Button12");
    Click(*form, "Button12");
    QCOMPARE(world_->prompts->messages, (QStringList{QStringLiteral("保存成功"), QStringLiteral("保存成功")}));
    QCOMPARE(world_->prompts->proposedNames, (QStringList{QString(), srt}));

    // Each piece of 60 characters: a cue of two lines of 20, one of 20.
    const QList<QPair<int, QString>> cues = SrtCues(ReadFile(srt));
    QCOMPARE(cues.size(), 10);
    const QString line(20, u'中');
    for (int piece = 0; piece < 5; ++piece) {
      QCOMPARE(cues[2 * piece].second, line + u'\n' + line);
      QCOMPARE(cues[2 * piece + 1].second, QString(19, u'中') + u'。');
      QVERIFY(std::abs(cues[2 * piece].first - piece * FixtureMs()) <= 0.5);
    }
    const QStringList lrcLines = QString::fromUtf8(ReadFile(lrc)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lrcLines.size(), 11);
    QCOMPARE(lrcLines[0], QStringLiteral("[00:00.00]") + line + u' ' + line);
    // The last line, of the time alone, marks the end of the audio.
    const QString end = lrcLines.back();
    QCOMPARE(end.size(), 10);
    const int hundredths = end.mid(1, 2).toInt() * 6000 + end.mid(4, 2).toInt() * 100 + end.mid(7, 2).toInt();
    QVERIFY(std::abs(hundredths * 10 - 5 * FixtureMs()) < 10);
  }

  // A failure that persists after two pieces: their subtitles alone.
  void SubtitlesOfWhatCameBeforeAFailure() {
    Serve({AudioReply(), AudioReply(), ReportReply(502)});
    auto form = Open();
    Click(*form, "Button2");
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*form), 30000);
    const QString srt = world_->FilePath(QStringLiteral("speech.srt"));
    world_->prompts->fileAnswers = {srt};
    Click(*form, "Button12");
    QCOMPARE(world_->prompts->messages.back(), QStringLiteral("保存成功"));
    const QList<QPair<int, QString>> cues = SrtCues(ReadFile(srt));
    QCOMPARE(cues.size(), 4);
    QVERIFY(ReadFile(srt).endsWith(
        QByteArray(" --> ") +
        QTime::fromMSecsSinceStartOfDay(qRound(2 * FixtureMs())).toString(QStringLiteral("hh:mm:ss,zzz")).toUtf8() +
        "\r\n" + QString(19, u'中').toUtf8() + "。\r\n\r\n"));
  }

  // A dropped connection and a rate-limit reply mid-text are tried again:
  // nothing is lost and nothing is said.
  void PassingFailuresMidTextAreTriedAgain() {
    Serve({AudioReply(), AudioReply(), DroppedReply(), AudioReply(), ReportReply(18), AudioReply()});
    auto form = Open();
    Click(*form, "Button2");
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*form), 30000);
    QVERIFY2(world_->prompts->messages.isEmpty(), qPrintable(world_->prompts->messages.join(" | ")));
    QCOMPARE(synthesis_->Requests().size(), std::size_t{7});
    std::u16string read;
    for (const std::u16string& text : synthesis_->ReadTexts()) read += text;
    // Pieces 3 and 4 were each read twice.
    QCOMPARE(synthesis_->ReadTexts().at(2), synthesis_->ReadTexts().at(3));
    QCOMPARE(synthesis_->ReadTexts().at(4), synthesis_->ReadTexts().at(5));
    QVERIFY(ReadFile(QString::fromStdU16String(form->CurrentAudioPath().u16string()))
                .endsWith(QByteArray::fromStdString(FixtureFrames() + FixtureFrames() + FixtureFrames() +
                                                    FixtureFrames() + FixtureFrames())));
    QCOMPARE(Panel(*form, 0), QStringLiteral("..."));
  }

  // A failure that persists ends the synthesis as a one-piece failure does;
  // the pieces that came stay the current audio, and panel 0 says how far.
  void AFailureThatPersistsKeepsWhatCame() {
    Serve({AudioReply(), AudioReply(), ReportReply(502)});
    auto form = Open();
    const QString target = world_->FilePath(QStringLiteral("export.mp3"));
    world_->prompts->fileAnswers = {target};
    Click(*form, "Button2");
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*form), 30000);
    QCOMPARE(world_->prompts->messages, QStringList{QStringLiteral("语音合成服务返回错误 502: limit")});
    QCOMPARE(synthesis_->Requests().size(), std::size_t{3});
    QCOMPARE(Panel(*form, 0), QStringLiteral("已合成 2/5 段"));
    Click(*form, "Button9");
    QCOMPARE(world_->prompts->messages.back(), QStringLiteral("保存成功"));
    QVERIFY(ReadFile(target).endsWith(QByteArray::fromStdString(FixtureFrames() + FixtureFrames())));
  }

  // Piece 3's reply holds no frame, or frames of another form: the box names
  // it, nothing of it is written, and what came before stays.
  void AnUnusablePieceIsNamed_data() {
    QTest::addColumn<QByteArray>("pieceThree");
    QTest::addColumn<QString>("message");
    QTest::newRow("no audio") << QByteArray() << QStringLiteral("语音合成服务返回的音频无法使用: 第3段中没有音频");
    QTest::newRow("mono 44.1 kHz") << QByteArray::fromStdString(Frame(kMpeg1Layer3Mono))
                                   << QStringLiteral("语音合成服务返回的音频无法使用: 第3段的音频格式与第1段不同");
  }
  void AnUnusablePieceIsNamed() {
    QFETCH(QByteArray, pieceThree);
    QFETCH(QString, message);
    Serve({AudioReply(), AudioReply(), {HttpReply("200 OK", "audio/mp3", pieceThree.toStdString())}});
    auto form = Open();
    Click(*form, "Button2");
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*form), 30000);
    QCOMPARE(synthesis_->Requests().size(), std::size_t{3});
    QCOMPARE(world_->prompts->messages, QStringList{message});
    QCOMPARE(Panel(*form, 0), QStringLiteral("已合成 2/5 段"));
    QCOMPARE(TemporaryFiles().size(), 1);
    QVERIFY(ReadFile(QString::fromStdU16String(form->CurrentAudioPath().u16string()))
                .endsWith(QByteArray::fromStdString(FixtureFrames() + FixtureFrames())));
  }

  // At the first piece nothing came: as after a one-piece failure, no file,
  // the current audio as it was.
  void AFailureAtTheFirstPieceWritesNothing() {
    Serve({ReportReply(502)});
    auto form = Open();
    Click(*form, "Button2");
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*form), 30000);
    QCOMPARE(world_->prompts->messages, QStringList{QStringLiteral("语音合成服务返回错误 502: limit")});
    QVERIFY(form->CurrentAudioName().empty());
    QVERIFY(TemporaryFiles().isEmpty());
    QVERIFY(world_->playerEvents.isEmpty());
    QCOMPARE(Panel(*form, 0), QStringLiteral("..."));
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::LongTextWindowTest)
#include "LongTextWindowTest.moc"
