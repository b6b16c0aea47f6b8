// Synthesis, playback and export, driven through the window against loopback
// fakes of the two endpoints and a recording player.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "platform/codepage/Utf.h"
#include "synthesis/SynthesisRequest.h"
#include "synthesis/SynthesisReply.h"
#include "tests/support/sound/Mp3Frames.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/LimitedMemo.h"
#include "ui/Prompts.h"

namespace quillora {

using namespace testing;

namespace {

// An empty ID3v2 tag and one whole frame, for the pieces of a long text to join.
const std::string kAudio = std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + Frame(kMpeg1Layer3Stereo);

}  // namespace

// Drives the synthesis window end to end against loopback fakes. Each test builds a fresh
// FakeWorld and scripts the synthesis FakeService with one reply. It then opens a TForm1 on the
// world's services and clicks its buttons: Button2 synthesizes, Button8 plays, Button11 stops,
// Button9 exports the MP3 and Button12 exports subtitles. Checks read the raw request text the
// fake recorded, the .mp3 files left in the world's folder, the events the recording player
// logged, and the messages, errors and proposed names the fake prompts gathered. UseSynthesis runs
// before Open in each test, so the services Open builds from the world already carry the fake's
// address and trust.
class SynthesisWindowTest : public QObject {
  Q_OBJECT

 private:
  // Scripts a new synthesis fake with exactly one reply and points the world's synthesis endpoint
  // and TLS trust at it. speechServiceLimits makes the fake refuse a request beyond the service's
  // limits.
  void UseSynthesis(const std::string& reply) {
    // The service as documented today: it refuses a request beyond its limits.
    wire::ServiceSettings settings;
    settings.speechServiceLimits = true;
    synthesis_ = std::make_unique<wire::FakeService>(settings, wire::ReplyScript{reply});
    world_->endpointOfSynthesis = synthesis_->Address();
    world_->tls = synthesis_->Trust();
  }
  // Builds and shows a window from the world's current services and types token into Edit_Token.
  // With the default "tok" no token request happens first; an empty QString makes Button2 ask the
  // OAuth endpoint before synthesizing, as EmptyTokenBoxRequestsATokenFirst shows.
  std::unique_ptr<TForm1> Open(const QString& token = QStringLiteral("tok")) {
    auto form = std::make_unique<TForm1>(world_->MakeServices());
    form->show();
    Control<QLineEdit>(*form, "Edit_Token")->setText(token);
    return form;
  }
  // Full path of the current audio file as a QString, for QFile and ReadFile.
  QString AudioPath(const TForm1& form) const { return QString::fromStdU16String(form.CurrentAudioPath().u16string()); }
  // Names of the .mp3 files lying directly in the world's folder; the tests count them to see
  // whether a synthesis left a file behind.
  QStringList TemporaryFiles() const {
    return QDir(world_->folder.path()).entryList({QStringLiteral("*.mp3")}, QDir::Files);
  }

  std::unique_ptr<FakeWorld> world_;
  std::unique_ptr<wire::FakeService> synthesis_;
  // Stays null unless a test serves a token endpoint;
  // AFailedTokenRequestLeavesTheTokenEmptyInTheRequest relies on the world's own OAuth endpoint
  // refusing.
  std::unique_ptr<wire::FakeService> oauth_;

 private slots:
  // Each test gets a new FakeWorld, so the folder, prompts and player events start empty.
  void init() { world_ = std::make_unique<FakeWorld>(); }
  // The fakes are dropped before the world they were registered with.
  void cleanup() {
    synthesis_.reset();
    oauth_.reset();
    world_.reset();
  }

  void SynthesisStoresTheAudioAndPlaysIt() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    auto form = Open();
    Control<LimitedMemo>(*form, "Memo_text")->SetContentText(u"你好 ABC\r\nline");
    Control<QComboBox>(*form, "ComboBox_vol")->setCurrentText(QStringLiteral("15"));
    Control<QComboBox>(*form, "ComboBox_per")->setCurrentText(QStringLiteral("4"));
    Click(*form, "Button2");

    const auto requests = synthesis_->Requests();
    QCOMPARE(requests.size(), std::size_t{1});
    // The text loses its CR LF, so "ABC\r\nline" becomes "ABCline". The blank becomes '+', and 你好
    // travels as its percent-encoded UTF-8 bytes. vol and per follow the two boxes, while spd and
    // pit keep their 5.
    QCOMPARE(QByteArray::fromStdString(requests[0]),
             QByteArray("GET /text2audio?lan=zh&ctp=1&cuid=0001&tok=tok&tex=%E4%BD%A0%E5%A5%BD+ABCline"
                        "&vol=15&per=4&spd=5&pit=5 HTTP/1.1\r\nHost: localhost\r\n"
                        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n"));
    // Audio names here are 30 characters; the player is asked to open that name plus ".mp3".
    QCOMPARE(form->CurrentAudioName().size(), std::size_t{30});
    QCOMPARE(ReadFile(AudioPath(*form)), QByteArray::fromStdString(kAudio));
    QCOMPARE(world_->playerEvents,
             (QStringList{"open " + QString::fromStdU16String(form->CurrentAudioName()) + ".mp3", "play"}));
    // After success panel 0 reads "..." again, Button2 is enabled and no message was shown.
    QCOMPARE(Panel(*form, 0), QStringLiteral("..."));
    QVERIFY(Control(*form, "Button2")->isEnabled());
    QVERIFY(world_->prompts->messages.isEmpty());

    // A second synthesis leaves a second file and names it.
    const std::u16string first = form->CurrentAudioName();
    // A second click writes a new file instead of overwriting, so two .mp3 files remain and the
    // current name changes.
    Click(*form, "Button2");
    QVERIFY(form->CurrentAudioName() != first);
    QCOMPARE(TemporaryFiles().size(), 2);

    // Play again opens the current file afresh; stop stops it.
    world_->playerEvents.clear();
    // Play reopens the current file each time, hence a fresh open before play; stop then logs
    // stop.
    Click(*form, "Button8");
    Click(*form, "Button11");
    QCOMPARE(world_->playerEvents,
             (QStringList{"open " + QString::fromStdU16String(form->CurrentAudioName()) + ".mp3", "play", "stop"}));
  }

  void TheButtonStaysDisabledWhileTheRequestRuns() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    auto form = Open();
    // Starts true so that a timer that never fired would fail the check below.
    bool enabledDuringTheWait = true;
    QString panelDuringTheWait;
    // A zero-delay single shot can only fire from the event loop the click runs while it waits for
    // the reply. It therefore sees the window mid-request: Button2 disabled and the waiting text
    // in panel 0.
    QTimer::singleShot(0, form.get(), [&] {
      enabledDuringTheWait = Control(*form, "Button2")->isEnabled();
      panelDuringTheWait = Panel(*form, 0);
    });
    Click(*form, "Button2");
    QVERIFY(!enabledDuringTheWait);
    QCOMPARE(panelDuringTheWait, QStringLiteral("正在合成语音请稍候..."));
    QVERIFY(Control(*form, "Button2")->isEnabled());
  }

  // A close at the first pass, before any request, sends nothing.
  void ClosingAtTheFirstPassSendsNothing() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    auto form = Open();
    // The close runs at the event loop's first pass inside the click, so neither a request nor a
    // file follows.
    QTimer::singleShot(0, form.get(), [&] { form->close(); });
    Click(*form, "Button2");
    QVERIFY(synthesis_->Requests().empty());
    QVERIFY(TemporaryFiles().isEmpty());
  }

  // Qt moves the focus off the button it disables; a synthesis started with
  // Space leaves it on 生成, so that the next Space synthesizes again rather
  // than replaying.
  void TheFocusComesBackToTheButton() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    auto form = Open();
    // Key clicks only reach the focus widget of an active window, so the window is activated and
    // awaited before Button2 takes the focus.
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* button = Control<QPushButton>(*form, "Button2");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(synthesis_->Requests().size(), std::size_t{1});
    // One request went out, and the focus is back on Button2 after the disable and re-enable.
    QCOMPARE(QApplication::focusWidget(), button);
  }

  void EmptyTokenBoxRequestsATokenFirst() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    // Serve starts a fake OAuth endpoint with this reply; its access_token must end up in the
    // synthesis request.
    oauth_ = Serve(HttpReply("200 OK", "application/json", "{\"access_token\":\"fresh.token\"}"));
    world_->endpointOfOAuth = oauth_->Address();
    auto form = Open(QString());
    Click(*form, "Button2");
    QCOMPARE(oauth_->Requests().size(), std::size_t{1});
    // The fetched token stands between tok= and the next parameter.
    QVERIFY(synthesis_->Requests().at(0).find("&tok=fresh.token&") != std::string::npos);
  }

  void AFailedTokenRequestLeavesTheTokenEmptyInTheRequest() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    auto form = Open(QString());  // the OAuth endpoint refuses
    Click(*form, "Button2");
    // Panel 0 ends at "..." because the synthesis that followed the failed token request
    // succeeded.
    QCOMPARE(Panel(*form, 0), QStringLiteral("..."));
    const auto requests = synthesis_->Requests();
    QCOMPARE(requests.size(), std::size_t{1});
    // The synthesis still goes out, with tok= left empty.
    QVERIFY(requests[0].starts_with("GET /text2audio?lan=zh&ctp=1&cuid=0001&tok=&tex="));
  }

  // The player is never asked to open a file that is not there.
  void PlayLooksForTheFileFirst() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    auto form = Open();
    Click(*form, "Button2");
    // The file is deleted behind the window's back; play must then leave the player untouched.
    QVERIFY(QFile::remove(AudioPath(*form)));
    world_->playerEvents.clear();
    Click(*form, "Button8");
    QVERIFY(world_->playerEvents.isEmpty());
  }

  void EmptyTextShowsTheMessageOnlyAfterTheTokenRequest() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    auto form = Open(QString());
    Control<LimitedMemo>(*form, "Memo_text")->SetContentText(u"");
    Click(*form, "Button2");
    // The order shows: with an empty token box the token request runs first and fails, leaving its
    // text in panel 0, and only then is the empty text refused, so no synthesis request is sent.
    QCOMPARE(world_->prompts->messages, QStringList{QStringLiteral("请先粘贴或者导入文本内容.")});
    QVERIFY(synthesis_->Requests().empty());
    QCOMPARE(Panel(*form, 0), QStringLiteral("获取token出错,请联系客服QQ12345"));  // the token request ran, and failed
  }

  // Each row pairs a reply that yields no audio with the one message the prompt must show. A JSON
  // error report shows its err_no and err_msg; every transport or HTTP failure shows the same
  // network text.
  void FailuresWriteNoFile_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("service error report")
        << QByteArray::fromStdString(HttpReply(
               "200 OK", "application/json",
               "{\"err_no\":502,\"err_msg\":\"access token invalid or no longer valid\",\"sn\":\"x\",\"idx\":1}"))
        << QStringLiteral("语音合成服务返回错误 502: access token invalid or no longer valid");
    QTest::newRow("404") << QByteArray::fromStdString(HttpReply("404 Not Found", "text/html", "gone"))
                         << QStringLiteral("网络出错!");
    // A redirect counts as failure; Location is never followed.
    QTest::newRow("302 not followed")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: https://localhost/x.mp3\r\nContent-Length: 0\r\n\r\n")
        << QStringLiteral("网络出错!");
    // Content-Length promises 100 bytes but only 9 arrive, so the body is incomplete.
    QTest::newRow("short body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: audio/mp3\r\nContent-Length: 100\r\n\r\nonly this")
        << QStringLiteral("网络出错!");
    // An empty reply starts no fake, so the world's endpoint refuses the connection.
    QTest::newRow("refused") << QByteArray() << QStringLiteral("网络出错!");
  }
  void FailuresWriteNoFile() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    if (!reply.isEmpty()) UseSynthesis(reply.toStdString());
    auto form = Open();
    Click(*form, "Button2");
    QCOMPARE(world_->prompts->messages, QStringList{message});
    QVERIFY(TemporaryFiles().isEmpty());
    // No name is kept after a failure, so play and export behave as before any synthesis.
    QVERIFY(form->CurrentAudioName().empty());
    QCOMPARE(Panel(*form, 0), QStringLiteral("..."));
    QVERIFY(Control(*form, "Button2")->isEnabled());
    QVERIFY(world_->playerEvents.isEmpty());
  }

  // An error report as long as the longest audio taken, whose err_msg never
  // closes: the real box is up within 2 s, with the report's beginning.
  void AnEndlessErrorReportIsShownAtOnce() {
    const std::string start = "{\"err_no\":502,\"err_msg\":\"";
    // The body fills kAudioReplyLimit exactly and err_msg never closes, so the report is
    // recognized from its start alone.
    UseSynthesis(HttpReply("200 OK", "text/plain", start + std::string(kAudioReplyLimit - start.size(), 'x')));
    Services services = world_->MakeServices();
    // Real QtPrompts instead of the fake, so a modal QMessageBox appears and the watcher can time
    // it.
    services.prompts = std::make_shared<QtPrompts>();
    TForm1 form(std::move(services));
    form.show();
    Control<QLineEdit>(form, "Edit_Token")->setText(QStringLiteral("tok"));

    QElapsedTimer sinceClick;
    qint64 upAfter = -1;
    QString shown;
    QTimer watcher;
    // Polls every 10 ms for an active modal box, notes when it came and what it says, then accepts
    // it so that the click can return.
    connect(&watcher, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      upAfter = sinceClick.elapsed();
      shown = box->text();
      box->accept();
    });
    watcher.start(10);
    sinceClick.start();
    Click(form, "Button2");
    // upAfter stays -1 unless the watcher saw a box.
    QVERIFY(upAfter >= 0);
    QVERIFY2(upAfter < 2000, qPrintable(QStringLiteral("the box came after %1 ms").arg(upAfter)));
    // Only the first 200 characters of the unclosed err_msg reach the box.
    QCOMPARE(shown, QStringLiteral("语音合成服务返回错误 502: ") + QString(200, QLatin1Char('x')));
    QVERIFY(TemporaryFiles().isEmpty());
  }

  void EmptyReplyGivesAnEmptyFile() {
    // A 204 without a body counts as success and leaves a zero-byte file under a new name.
    UseSynthesis("HTTP/1.1 204 No Content\r\n\r\n");
    auto form = Open();
    Click(*form, "Button2");
    QVERIFY(!form->CurrentAudioName().empty());
    QVERIFY(QFile::exists(AudioPath(*form)));
    QCOMPARE(QFileInfo(AudioPath(*form)).size(), 0);
  }

  void UnwritableFolderReachesTheErrorBoxAndTheWindowStaysUsable() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    FakeWorld& world = *world_;
    Services services = world.MakeServices();
    // A subfolder that does not exist, kept with a trailing separator, so creating the audio file
    // there fails.
    services.programFolder = services.programFolder / "missing" / "";
    TForm1 form(std::move(services));
    Control<QLineEdit>(form, "Edit_Token")->setText(QStringLiteral("tok"));
    Click(form, "Button2");
    // The failure reaches the error prompt once, naming the full path, and the window is ready for
    // the next click.
    QCOMPARE(world.prompts->errors.size(), 1);
    const QString path = QString::fromStdU16String(form.CurrentAudioPath().u16string());
    QCOMPARE(world.prompts->errors[0],
             QStringLiteral("Cannot create file \"%1\". No such file or directory.").arg(path));
    QCOMPARE(Panel(form, 0), QStringLiteral("..."));
    QVERIFY(Control(form, "Button2")->isEnabled());
  }

  void ClosingDuringTheWaitCleansUpAndPlaysNothing() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    auto form = Open();
    // Closes 150 ms into the click, later than the first-pass close above. The click must still
    // return with nothing written or played and Button2 enabled.
    QTimer::singleShot(150, form.get(), [&] { form->close(); });
    Click(*form, "Button2");
    QVERIFY(!form->isVisible());
    QVERIFY(TemporaryFiles().isEmpty());
    QVERIFY(world_->playerEvents.isEmpty());
    QVERIFY(Control(*form, "Button2")->isEnabled());
  }

  void PlayAndExportBeforeAnySynthesis() {
    auto form = Open();
    // Play with no audio does nothing; export says so and never asks for a file name.
    Click(*form, "Button8");
    QVERIFY(world_->playerEvents.isEmpty());
    Click(*form, "Button9");
    QCOMPARE(world_->prompts->messages, QStringList{QStringLiteral("请先合成语音文件.")});
    QVERIFY(world_->prompts->proposedNames.isEmpty());
  }

  // Before any synthesis, as 导出MP3 says; after a reply that is no MP3
  // stream, which gives no times. No dialog either way.
  void SubtitlesWithoutAudio_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("before any synthesis") << QByteArray() << QStringLiteral("请先合成语音文件.");
    QTest::newRow("a reply that is no audio")
        << QByteArray("not audio") << QStringLiteral("语音文件中没有可用的音频,无法导出字幕.");
  }
  void SubtitlesWithoutAudio() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    // An empty row starts no fake and clicks no synthesis.
    if (!reply.isEmpty()) UseSynthesis(HttpReply("200 OK", "audio/mp3", reply.toStdString()));
    auto form = Open();
    if (!reply.isEmpty()) Click(*form, "Button2");
    // An answer is queued anyway, so an unwanted dialog would show up in proposedNames.
    world_->prompts->fileAnswers = {world_->FilePath(QStringLiteral("speech.srt"))};
    Click(*form, "Button12");
    QCOMPARE(world_->prompts->messages, QStringList{message});
    QVERIFY(world_->prompts->proposedNames.isEmpty());
  }

  // A text of one request is one piece, its cues timed by its characters
  // alone; the previous subtitle export's name is proposed next time.
  void SubtitlesOfOneRequest() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    auto form = Open();
    Control<LimitedMemo>(*form, "Memo_text")->SetContentText(u"你好，\r\n世界。再见!");
    Click(*form, "Button2");
    QTemporaryDir elsewhere;
    const QString srt = elsewhere.filePath(QStringLiteral("speech.srt"));
    const QString lrc = elsewhere.filePath(QStringLiteral("speech.lrc"));
    // An existing file there is replaced without a question.
    WriteFile(srt, "an older file");
    // One answer per Button12 click; the extension chooses the format, SRT first and LRC second.
    world_->prompts->fileAnswers = {srt, lrc};
    Click(*form, "Button12");
    Click(*form, "Button12");
    QCOMPARE(world_->prompts->messages, (QStringList{QStringLiteral("保存成功"), QStringLiteral("保存成功")}));
    // The first dialog proposes no name; the second proposes the SRT path just saved.
    QCOMPARE(world_->prompts->proposedNames, (QStringList{QString(), srt}));
    // One frame of 1,152 samples at 44.1 kHz, 26 ms, for 4 spoken characters
    // and 2; the line break is gone, as from the request.
    QCOMPARE(ReadFile(srt), QByteArray("\xEF\xBB\xBF"
                                       "1\r\n00:00:00,000 --> 00:00:00,017\r\n你好，世界。\r\n\r\n"
                                       "2\r\n00:00:00,017 --> 00:00:00,026\r\n再见!\r\n\r\n"));
    // LRC keeps hundredths, cut down: 17 ms shows as .01 and the 26 ms end as .02. A last line
    // with no text marks the end.
    QCOMPARE(ReadFile(lrc), QByteArray("[00:00.00]你好，世界。\r\n[00:00.01]再见!\r\n[00:00.02]\r\n"));

    // A save that fails never says it succeeded.
    world_->prompts->messages.clear();
    // A path in a missing folder makes the write fail.
    world_->prompts->fileAnswers = {elsewhere.filePath(QStringLiteral("missing/speech.srt"))};
    Click(*form, "Button12");
    QCOMPARE(world_->prompts->messages.size(), 1);
    QVERIFY(world_->prompts->messages[0].startsWith(QStringLiteral("保存失败")));
  }

  void ExportCopiesByteForByte() {
    UseSynthesis(HttpReply("200 OK", "audio/mp3", kAudio));
    auto form = Open();
    Click(*form, "Button2");
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("speech.mp3"));
    WriteFile(target, "an older file");

    // An empty answer stands for a cancelled dialog.
    world_->prompts->fileAnswers = {target, QString()};
    Click(*form, "Button9");  // replaces the existing file without a question
    Click(*form, "Button9");  // cancelled: nothing more
    QCOMPARE(ReadFile(target), QByteArray::fromStdString(kAudio));
    QCOMPARE(world_->prompts->messages, QStringList{QStringLiteral("保存成功")});
    // The first export proposes no name; the second proposes the target just written.
    QCOMPARE(world_->prompts->proposedNames, (QStringList{QString(), target}));

    // A copy that fails never says it succeeded.
    world_->prompts->messages.clear();
    // A missing folder makes the copy fail.
    world_->prompts->fileAnswers = {elsewhere.filePath(QStringLiteral("missing/speech.mp3"))};
    Click(*form, "Button9");
    QCOMPARE(world_->prompts->messages.size(), 1);
    QVERIFY(world_->prompts->messages[0].startsWith(QStringLiteral("保存失败")));
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::SynthesisWindowTest)
#include "SynthesisWindowTest.moc"
