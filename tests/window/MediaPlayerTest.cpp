// The real player over Qt Multimedia, once: an MP3 plays in the background, a
// reply that is not audio fails without a word.
#include <QDir>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QtTest>

#include "app/MediaModule.h"
#include "ui/MediaPlayerWidget.h"

namespace quillora {

namespace {

// The test program does not stand beside the media module as the program does.
void UseTheBuiltModule(MediaPlayerWidget& widget) {
  widget.SetBackendFactory(MediaModulePlayers(QStringLiteral(QUILLORA_MEDIA_MODULE)));
}

}  // namespace

class MediaPlayerTest : public QObject {
  Q_OBJECT

 private slots:
  void mp3ReachesPlaying() {
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    OpenAndPlay(widget, QUILLORA_FIXTURES "/hello.mp3");
    auto* player = widget.findChild<QMediaPlayer*>();
    QVERIFY(player != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, 10000);
    widget.Stop();
    QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState);
  }

  // 播放 opens the same file again, a new synthesis its own file: either way
  // the sound playing ends and the file opened starts from its beginning.
  void openingWhilePlayingStartsAfresh_data() {
    QTest::addColumn<bool>("anotherFile");
    QTest::newRow("播放 again") << false;
    QTest::newRow("the next synthesis's file") << true;
  }
  void openingWhilePlayingStartsAfresh() {
    QFETCH(bool, anotherFile);
    QTemporaryDir folder;
    const QString first = QStringLiteral(QUILLORA_FIXTURES "/hello.mp3");
    const QString next = anotherFile ? folder.filePath(QStringLiteral("next.mp3")) : first;
    if (anotherFile) QVERIFY(QFile::copy(first, next));
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    OpenAndPlay(widget, first.toStdString());
    auto* player = widget.findChild<QMediaPlayer*>();
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, 10000);
    // Into the sound by a seek. Without a sound card the pipeline at times
    // neither seeks nor runs; the fresh start shows in the position all the same.
    player->setPosition(800);
    static_cast<void>(QTest::qWaitFor([player] { return player->position() >= 800; }, 5000));
    OpenAndPlay(widget, next.toStdString());
    QCOMPARE(player->source(), QUrl::fromLocalFile(next));
    QCOMPARE(player->position(), qint64{0});
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, 10000);
  }

  void notAudioFailsSilently() {
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    OpenAndPlay(widget, QUILLORA_FIXTURES "/not-audio.mp3");
    auto* player = widget.findChild<QMediaPlayer*>();
    QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::InvalidMedia, 10000);
  }

  // Reported as a value by the loader; the player made without it fails to
  // open, as on a file it cannot play, and so OpenAndPlay stays silent.
  void aMissingModuleIsAFailureValue() {
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-folder/quillora_media"));
    const auto loaded = LoadMediaModule(missing);
    QVERIFY(std::holds_alternative<QString>(loaded));
    QVERIFY(!std::get<QString>(loaded).isEmpty());

    MediaPlayerWidget widget;
    widget.SetBackendFactory(MediaModulePlayers(missing));
    QVERIFY_THROWS_EXCEPTION(std::exception, widget.Open(QUILLORA_FIXTURES "/hello.mp3"));
    OpenAndPlay(widget, QUILLORA_FIXTURES "/hello.mp3");
    widget.Stop();
    QVERIFY(widget.findChild<QMediaPlayer*>() == nullptr);
  }

  // Made ahead of the first play, and only once.
  void theBackendIsPreparedOnce() {
    MediaPlayerWidget widget;
    int made = 0;
    const auto players = MediaModulePlayers(QStringLiteral(QUILLORA_MEDIA_MODULE));
    widget.SetBackendFactory([&made, players](QObject* owner) {
      ++made;
      return players(owner);
    });
    widget.PrepareBackend();
    QCOMPARE(made, 1);
    QVERIFY(widget.findChild<QMediaPlayer*>() != nullptr);
    widget.PrepareBackend();
    OpenAndPlay(widget, QUILLORA_FIXTURES "/hello.mp3");
    QCOMPARE(made, 1);
    QTRY_COMPARE_WITH_TIMEOUT(widget.findChild<QMediaPlayer*>()->playbackState(), QMediaPlayer::PlayingState, 10000);
  }

  void playWithNothingOpenFails() {
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    QVERIFY_THROWS_EXCEPTION(std::exception, widget.Play());
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::MediaPlayerTest)
#include "MediaPlayerTest.moc"
