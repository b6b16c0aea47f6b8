// What a listener hears of the window: 生成 against a loopback fake of the
// service, with the real media module, on a sound server of the test's own.
#include <QtTest>
#include <fstream>
#include <iterator>

#include "app/MediaModule.h"
#include "tests/support/memory/HeapInUse.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/sound/Listening.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/LimitedMemo.h"

namespace quillora {

using namespace testing;

namespace {

// tests/fixtures/hello.mp3: frames alone, no tag.
std::string HelloFrames() {
  std::ifstream file(QUILLORA_FIXTURES "/hello.mp3", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string HelloReply() { return HttpReply("200 OK", "audio/mp3", HelloFrames()); }

// What the fixture's frames last: 34 frames of 576 samples at 16 kHz.
constexpr auto kHelloLasts = std::chrono::microseconds(34 * 576 * 1'000 / 16);

}  // namespace

class SoundWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Listening> listening_;
  std::unique_ptr<FakeWorld> world_;
  std::unique_ptr<wire::FakeService> synthesis_;

  std::unique_ptr<TForm1> Open(const std::string& reply = HelloReply(), bool serve = true) {
    if (serve) synthesis_ = Serve(reply);
    world_->endpointOfSynthesis = synthesis_->Address();
    world_->tls = synthesis_->Trust();
    Services services = world_->MakeServices();
    services.makePlayer = MediaModulePlayers(QStringLiteral(QUILLORA_MEDIA_MODULE));
    auto form = std::make_unique<TForm1>(std::move(services));
    form->show();
    Control<QLineEdit>(*form, "Edit_Token")->setText(QStringLiteral("tok"));
    Control<LimitedMemo>(*form, "Memo_text")->SetContentText(u"你好");
    return form;
  }

  // A text of the given number of requests, against a service that plays
  // the replies in turn.
  std::unique_ptr<TForm1> OpenLong(std::vector<wire::ReplyScript> replies, int pieces) {
    wire::ServiceSettings settings;
    settings.speechServiceLimits = true;
    synthesis_ = std::make_unique<wire::FakeService>(settings, std::move(replies));
    auto form = Open(std::string(), false);
    std::u16string text;
    for (int sentence = 0; sentence < pieces; ++sentence) text += std::u16string(59, u'中') + u"。";
    Control<LimitedMemo>(*form, "Memo_text")->SetContentText(text);
    return form;
  }

  // Clicks 生成 and hears the reply whole once the wait is over.
  void Generate(const TForm1& form) {
    const auto clicked = SoundClock::now();
    Click(form, "Button2");
    QVERIFY(world_->prompts->messages.isEmpty());
    const auto heard = listening_->Between(clicked, SoundClock::now() + 3s);
    QVERIFY2(HelloHeardWhole(heard), heard ? qPrintable(QString::number(Seconds(heard->Length()))) : "silence");
    // Not before the wait of half a second.
    QVERIFY(heard->first - clicked >= 500ms);
  }

 private slots:
  void initTestCase() {
    listening_ = StartListening();
    QVERIFY2(listening_ != nullptr, "no sound server");
  }
  void cleanupTestCase() { listening_.reset(); }
  void init() { world_ = std::make_unique<FakeWorld>(); }
  void cleanup() {
    synthesis_.reset();
    world_.reset();
  }

  void GenerateThenPlayIsHeardWholeEachTime() {
    auto form = Open();
    Generate(*form);
    const auto again = SoundClock::now();
    Click(*form, "Button8");
    QVERIFY(HelloHeardWhole(listening_->Between(again, again + 3s)));
  }

  // The sound playing goes on through the wait, and the new reply is then
  // heard from its beginning.
  void TheOldSoundPlaysUntilTheNewOneStarts() {
    auto form = Open();
    Generate(*form);
    const auto played = SoundClock::now();
    Click(*form, "Button8");
    SleepUntil(played + 100ms);
    const auto clicked = SoundClock::now();
    Click(*form, "Button2");
    const auto returned = SoundClock::now();
    QVERIFY(listening_->Between(clicked + 50ms, clicked + 450ms).has_value());
    const auto heard = listening_->Between(clicked + 500ms, returned + 3s);
    QVERIFY(heard.has_value());
    QVERIFY(heard->last - (clicked + 500ms) > kHelloSounds - 120ms);
  }

  void StopSilences() {
    auto form = Open();
    Generate(*form);
    const auto played = SoundClock::now();
    Click(*form, "Button8");
    QVERIFY(listening_->HeardBy(played, played + 2s));
    const auto stopped = SoundClock::now();
    Click(*form, "Button11");
    QVERIFY(!listening_->Between(stopped + 400ms, stopped + 2s).has_value());
  }

  void NothingPlaysAfterTheClose() {
    auto form = Open();
    Generate(*form);
    const auto played = SoundClock::now();
    Click(*form, "Button8");
    QVERIFY(listening_->HeardBy(played, played + 2s));
    const auto closed = SoundClock::now();
    form->close();
    form.reset();
    QVERIFY(!listening_->Between(closed + 400ms, closed + 2s).has_value());
    QCOMPARE(QDir(world_->folder.path()).entryList({QStringLiteral("*.mp3")}, QDir::Files), QStringList());
  }

  // A text of four requests, each answered after 0.6 s: the first piece is
  // heard while the rest still come, and the four replies as one sound, each
  // one's frames in turn (the fixture three times over, 34 frames of 576
  // samples at 16 kHz apiece each time, so that a piece tried again still
  // comes before the one before it has been heard), a dropped connection and
  // a rate-limit reply on the way costing nothing.
  void ALongTextIsHeardAsItComesWholeAsOneSound_data() {
    QTest::addColumn<bool>("failures");
    QTest::newRow("as answered") << false;
    QTest::newRow("dropped and rate-limited") << true;
  }
  void ALongTextIsHeardAsItComesWholeAsOneSound() {
    QFETCH(bool, failures);
    const std::string hello = HelloFrames();
    const wire::ReplyScript audio{HttpReply("200 OK", "audio/mp3", hello + hello + hello), 600ms};
    const wire::ReplyScript dropped{std::string(), 600ms, 0, 0ms, wire::AfterReply::Reset};
    const wire::ReplyScript limited{HttpReply("200 OK", "application/json", R"({"err_no":18,"err_msg":"limit"})")};
    auto form = OpenLong(failures ? std::vector{audio, dropped, audio, limited, audio} : std::vector{audio}, 4);
    const auto clicked = SoundClock::now();
    Click(*form, "Button2");
    std::optional<SoundClock::time_point> fetched;
    constexpr auto kJoinedSounds = 11 * kHelloLasts + kHelloSounds;
    const auto heard = listening_->Between(clicked, clicked + kJoinedSounds + 4s, [&] {
      if (!fetched && Control(*form, "Button2")->isEnabled()) fetched = SoundClock::now();
    });
    QVERIFY(world_->prompts->messages.isEmpty());
    QCOMPARE(synthesis_->Requests().size(), std::size_t{failures ? 6u : 4u});
    QVERIFY2(heard && heard->Length() > kJoinedSounds - 120ms && heard->Length() < kJoinedSounds + 400ms,
             heard ? qPrintable(QString::number(Seconds(heard->Length()))) : "silence");
    QVERIFY(fetched.has_value());
    QVERIFY2(heard->first < *fetched, "heard before the last piece had come");
    QVERIFY(heard->first - clicked >= 600ms + 500ms);
  }

  // 播放 while the pieces still come: the six pieces heard again from the
  // first, and on through those that come after the click, as one sound.
  void PlayWhilePiecesComeIsHeardFromTheStartAndOn() {
    constexpr int kPieces = 6;
    auto form = OpenLong({wire::ReplyScript{HelloReply(), 600ms}}, kPieces);
    const auto clicked = SoundClock::now();
    Click(*form, "Button2");
    QVERIFY(listening_->HeardBy(clicked, clicked + 4s));
    SleepUntil(SoundClock::now() + 300ms);
    QVERIFY2(!Control(*form, "Button2")->isEnabled(), "every piece had come before 播放");
    const std::size_t requestsBefore = synthesis_->Requests().size();
    const auto played = SoundClock::now();
    Click(*form, "Button8");
    constexpr auto kJoinedSounds = (kPieces - 1) * kHelloLasts + kHelloSounds;
    const auto heard = listening_->Between(played, played + kJoinedSounds + 3s);
    QVERIFY(world_->prompts->messages.isEmpty());
    QVERIFY2(requestsBefore < kPieces, "every request had gone before 播放");
    QCOMPARE(synthesis_->Requests().size(), std::size_t{kPieces});
    QVERIFY2(heard && heard->Length() > kJoinedSounds - 120ms && heard->Length() < kJoinedSounds + 400ms,
             heard ? qPrintable(QString::number(Seconds(heard->Length()))) : "silence");
  }

  // A text of 20,000 characters whose pieces come far faster than they play,
  // each reply half a minute of audio answered at once: heard from its first
  // piece on while the rest come, and read from the file as it plays rather
  // than held, so the memory in use grows by far less than the audio that
  // came.
  void ALongTextThatComesFarAheadIsNotHeldInMemory() {
    constexpr int kPieces = 334;
    std::string audio;
    for (int i = 0; i < 30; ++i) audio += HelloFrames();
    auto form = OpenLong({wire::ReplyScript{HttpReply("200 OK", "audio/mp3", audio), 10ms}}, kPieces);
    QCOMPARE(Control<LimitedMemo>(*form, "Memo_text")->ContentText().size(), std::size_t{kPieces * 60});
    const std::size_t before = HeapInUse();
    const auto clicked = SoundClock::now();
    Click(*form, "Button2");
    QVERIFY(listening_->HeardBy(clicked, clicked + 4s));
    QTRY_VERIFY_WITH_TIMEOUT(Control(*form, "Button2")->isEnabled(), 40000);
    const auto fetched = SoundClock::now();
    QVERIFY(listening_->Between(fetched, fetched + 1s).has_value());
    const std::size_t after = HeapInUse();
    QVERIFY(world_->prompts->messages.isEmpty());
    QCOMPARE(synthesis_->Requests().size(), std::size_t{kPieces});
    const QFileInfo file(QString::fromStdU16String(form->CurrentAudioPath().u16string()));
    const double fileMegabytes = static_cast<double>(file.size()) / 1e6;
    const double grownMegabytes = (static_cast<double>(after) - static_cast<double>(before)) / 1e6;
    qInfo("the memory in use grew %.1f MB with %.1f MB of audio come", grownMegabytes, fileMegabytes);
    QVERIFY(file.size() > kPieces * static_cast<qint64>(audio.size()));
    QVERIFY2(grownMegabytes < fileMegabytes / 2, qPrintable(QString::number(grownMegabytes)));
  }

  // 停止 or a close while the pieces still come: silence, no request after,
  // and after a close no temporary audio file.
  void StoppingOrClosingWhilePiecesComeSilences_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("停止") << false;
    QTest::newRow("close") << true;
  }
  void StoppingOrClosingWhilePiecesComeSilences() {
    QFETCH(bool, close);
    auto form = OpenLong({wire::ReplyScript{HelloReply(), 600ms}}, 8);
    const auto clicked = SoundClock::now();
    Click(*form, "Button2");
    QVERIFY(listening_->HeardBy(clicked, clicked + 4s));
    const auto stopped = SoundClock::now();
    if (close) {
      form->close();
    } else {
      Click(*form, "Button11");
    }
    const std::size_t requests = synthesis_->Requests().size();
    QVERIFY(requests < 8);
    QVERIFY(!listening_->Between(stopped + 200ms, stopped + 2500ms).has_value());
    QCOMPARE(synthesis_->Requests().size(), requests);
    if (close) QCOMPARE(QDir(world_->folder.path()).entryList({QStringLiteral("*.mp3")}, QDir::Files), QStringList());
  }

  // Stored under its .mp3 name all the same, and then neither heard nor told.
  void AReplyThatIsNotAudioPlaysNothingAndSaysNothing() {
    auto form = Open(HttpReply("200 OK", "audio/mp3", "this is not audio"));
    const auto clicked = SoundClock::now();
    Click(*form, "Button2");
    QVERIFY(!listening_->Between(clicked, SoundClock::now() + 1500ms).has_value());
    QVERIFY(world_->prompts->messages.isEmpty());
    QVERIFY(world_->prompts->errors.isEmpty());
    QCOMPARE(QDir(world_->folder.path()).entryList({QStringLiteral("*.mp3")}, QDir::Files).size(), 1);
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::SoundWindowTest)
#include "SoundWindowTest.moc"
