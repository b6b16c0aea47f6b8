// The real player over Qt Multimedia, once: an MP3 plays in the background, a
// reply that is not audio fails without a word.
#include <QMediaPlayer>
#include <QtTest>

#include "app/MediaModule.h"
#include "ui/MediaPlayerWidget.h"

namespace quillora {

namespace {

// The test program does not stand beside the media module as the program does.
void UseTheBuiltModule(MediaPlayerWidget& widget) {
  widget.setBackendFactory(MediaModulePlayers(QStringLiteral(QUILLORA_MEDIA_MODULE)));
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

  void notAudioFailsSilently() {
    MediaPlayerWidget widget;
    UseTheBuiltModule(widget);
    OpenAndPlay(widget, QUILLORA_FIXTURES "/not-audio.mp3");
    auto* player = widget.findChild<QMediaPlayer*>();
    QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::InvalidMedia, 10000);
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
