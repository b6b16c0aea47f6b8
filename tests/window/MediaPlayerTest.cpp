// The real player, heard on a sound server of the test's own: an MP3 plays in
// the background and whole, a new open starts afresh, a play after the end
// starts from the beginning, stop silences, and a reply that is not audio or a
// missing module fails without a sound.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/MediaModule.h"
#include "tests/support/sound/Listening.h"
#include "ui/MediaPlayerWidget.h"

namespace quillora {

using namespace testing;

namespace {

const char* const kHello = QUILLORA_FIXTURES "/hello.mp3";

// The test program does not stand beside the media module as the program does.
void UseTheBuiltModule(MediaPlayerWidget& widget) {
  widget.SetBackendFactory(MediaModulePlayers(QStringLiteral(QUILLORA_MEDIA_MODULE)));
}

}  // namespace

class MediaPlayerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Listening> listening_;

 private slots:
  void initTestCase() {
    listening_ = StartListening();
    QVERIFY2(listening_ != nullptr, "no sound server");
  }
  void cleanupTestCase() { listening_.reset(); }

  void Mp3IsHeardWhole() {
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    widget.Open(kHello);
    const auto asked = SoundClock::now();
    widget.Play();
    // Play returned at once: the sound goes on in the background. (The open
    // before it prerolls, which a loaded machine may stretch.)
    QVERIFY(SoundClock::now() - asked < kHelloSounds);
    const auto heard = listening_->Between(asked, asked + 3s);
    QVERIFY2(HelloHeardWhole(heard), heard ? qPrintable(QString::number(Seconds(heard->Length()))) : "silence");
  }

  // 播放 opens the same file again, a new synthesis its own file: either way
  // the sound playing ends and the file opened is heard from its beginning.
  void OpeningWhilePlayingStartsAfresh_data() {
    QTest::addColumn<bool>("anotherFile");
    QTest::newRow("播放 again") << false;
    QTest::newRow("the next synthesis's file") << true;
  }
  void OpeningWhilePlayingStartsAfresh() {
    QFETCH(bool, anotherFile);
    QTemporaryDir folder;
    const QString first = QString::fromUtf8(kHello);
    const QString next = anotherFile ? folder.filePath(QStringLiteral("next.mp3")) : first;
    if (anotherFile) QVERIFY(QFile::copy(first, next));
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    const auto started = SoundClock::now();
    OpenAndPlay(widget, first.toStdString());
    // Halfway into the sound.
    SleepUntil(started + 500ms);
    const auto reopened = SoundClock::now();
    OpenAndPlay(widget, next.toStdString());
    QVERIFY(listening_->Between(started, reopened).has_value());
    const auto after = listening_->Between(reopened, reopened + 3s);
    QVERIFY(HelloHeardWhole(after));
  }

  void PlayAfterTheEndStartsFromTheBeginning() {
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    const auto started = SoundClock::now();
    OpenAndPlay(widget, kHello);
    QVERIFY(HelloHeardWhole(listening_->Between(started, started + 2s)));
    const auto again = SoundClock::now();
    widget.Play();
    QVERIFY(HelloHeardWhole(listening_->Between(again, again + 3s)));
  }

  // Within the sound server's buffer; then silence, and a play after it
  // starts from the beginning.
  void StopSilences() {
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    const auto started = SoundClock::now();
    OpenAndPlay(widget, kHello);
    SleepUntil(started + 400ms);
    const auto stopped = SoundClock::now();
    widget.Stop();
    QVERIFY(listening_->Between(started, stopped).has_value());
    QVERIFY(!listening_->Between(stopped + 400ms, stopped + 1500ms).has_value());
    const auto again = SoundClock::now();
    widget.Play();
    QVERIFY(HelloHeardWhole(listening_->Between(again, again + 3s)));
  }

  void NotAudioFailsSilently() {
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    QVERIFY_THROWS_EXCEPTION(std::exception, widget.Open(QUILLORA_FIXTURES "/not-audio.mp3"));
    QVERIFY_THROWS_EXCEPTION(std::exception, widget.Play());
    const auto asked = SoundClock::now();
    OpenAndPlay(widget, QUILLORA_FIXTURES "/not-audio.mp3");
    QVERIFY(!listening_->Between(asked, asked + 1500ms).has_value());
  }

  // Reported as a value by the loader; the player made without it fails to
  // open, as on a file it cannot play, and so OpenAndPlay stays silent.
  void AMissingModuleIsAFailureValue() {
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-folder/quillora_media"));
    const auto loaded = LoadMediaModule(missing);
    QVERIFY(std::holds_alternative<QString>(loaded));
    QVERIFY(!std::get<QString>(loaded).isEmpty());

    MediaPlayerWidget widget;
    widget.SetBackendFactory(MediaModulePlayers(missing));
    QVERIFY_THROWS_EXCEPTION(std::exception, widget.Open(kHello));
    const auto asked = SoundClock::now();
    OpenAndPlay(widget, kHello);
    widget.Stop();
    QVERIFY(!listening_->Between(asked, asked + 1500ms).has_value());
  }

  // Made ahead of the first play, and only once.
  void TheBackendIsPreparedOnce() {
    MediaPlayerWidget widget;
    int made = 0;
    const auto players = MediaModulePlayers(QStringLiteral(QUILLORA_MEDIA_MODULE));
    widget.SetBackendFactory([&made, players](QObject* owner) {
      ++made;
      return players(owner);
    });
    widget.PrepareBackend();
    QCOMPARE(made, 1);
    widget.PrepareBackend();
    const auto asked = SoundClock::now();
    OpenAndPlay(widget, kHello);
    QCOMPARE(made, 1);
    QVERIFY(HelloHeardWhole(listening_->Between(asked, asked + 3s)));
  }

  void PlayWithNothingOpenFails() {
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    QVERIFY_THROWS_EXCEPTION(std::exception, widget.Play());
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::MediaPlayerTest)
#include "MediaPlayerTest.moc"
