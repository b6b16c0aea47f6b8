// The real player gives back what GStreamer hands it: over a few hundred
// opens after the first few, played, failing or of runs of pieces, as many
// messages and elements end as are made (a message holds the element that
// posted it). Counted by GStreamer's leaks tracer, which watches every object
// of the process from GStreamer's start: hence a program of its own, apart
// from the other tests of the player.
#include <gst/gst.h>

#include <QtTest>
#include <cstdint>
#include <exception>
#include <string_view>

#include "app/MediaModule.h"
#include "tests/support/sound/Listening.h"
#include "ui/MediaPlayerWidget.h"

namespace quillora {

using namespace testing;

namespace {

// Set before the player starts GStreamer, which reads it then.
constexpr const char* kTracers = "leaks(filters=\"GstMessage,GstElement\",stack-traces-flags=none)";
// The first opens make what playbin keeps from one file to the next.
constexpr int kWarmUp = 10;
constexpr int kRounds = 200;
// Long enough for the sound to reach the sound server.
constexpr auto kPlaying = 50ms;

// Objects of one kind made and ended while the tracer tracked.
struct Tracked {
  long made = 0;
  long ended = 0;
  long Left() const { return made - ended; }
};

struct Activity {
  Tracked messages;
  Tracked elements;
};

// The leaks tracer of this process, held by the caller; null when it does not run.
GstObject* TakeLeaksTracer() {
  GstObject* found = nullptr;
  GList* tracers = gst_tracing_get_active_tracers();
  for (GList* tracer = tracers; tracer && !found; tracer = tracer->next) {
    if (std::string_view(G_OBJECT_TYPE_NAME(tracer->data)) == "GstLeaksTracer")
      found = GST_OBJECT(gst_object_ref(tracer->data));
  }
  g_list_free_full(tracers, gst_object_unref);
  return found;
}

// What the tracer saw made and ended since it started tracking. Its list of
// the objects alive is not used: it takes over the references it lists.
Activity TrackedActivity(GstObject* tracer) {
  GstStructure* checkpoint = nullptr;
  g_signal_emit_by_name(tracer, "activity-get-checkpoint", &checkpoint);
  Activity activity;
  const auto count = [checkpoint, &activity](const char* listName, long Tracked::*field) {
    const GValue* list = gst_structure_get_value(checkpoint, listName);
    for (guint i = 0; i < gst_value_list_get_size(list); ++i) {
      const GstStructure* object = gst_value_get_structure(gst_value_list_get_value(list, i));
      const GType type = g_type_from_name(gst_structure_get_string(object, "type-name"));
      if (g_type_is_a(type, GST_TYPE_MESSAGE)) ++(activity.messages.*field);
      if (g_type_is_a(type, GST_TYPE_ELEMENT)) ++(activity.elements.*field);
    }
  };
  count("objects-created-list", &Tracked::made);
  count("objects-removed-list", &Tracked::ended);
  gst_structure_free(checkpoint);
  return activity;
}

}  // namespace

class MediaPlayerReleaseTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Listening> listening_;

 private slots:
  void initTestCase() {
    qputenv("GST_TRACERS", kTracers);
    listening_ = StartListening();
    QVERIFY2(listening_ != nullptr, "no sound server");
  }
  void cleanupTestCase() { listening_.reset(); }

  // A run of pieces is opened over the file, which holds its one piece.
  void NothingPilesUpOverManyOpens_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("asPieces");
    QTest::newRow("opened and played") << QStringLiteral(QUILLORA_FIXTURES "/hello.mp3") << false;
    QTest::newRow("not audio, failing to open") << QStringLiteral(QUILLORA_FIXTURES "/not-audio.mp3") << false;
    QTest::newRow("a run of pieces, played") << QStringLiteral(QUILLORA_FIXTURES "/hello.mp3") << true;
  }
  void NothingPilesUpOverManyOpens() {
    QFETCH(QString, file);
    QFETCH(bool, asPieces);
    MediaPlayerWidget widget;
    widget.SetBackendFactory(MediaModulePlayers(QStringLiteral(QUILLORA_MEDIA_MODULE)));
    const std::uint64_t size = QFileInfo(file).size();
    // Each count is taken with the player stopped, its threads ended.
    const auto openAndPlay = [&widget, size, asPieces, path = file.toStdString()](int times) {
      for (int round = 0; round < times; ++round) {
        try {
          if (asPieces) {
            widget.OpenPieces(path, 0);
            widget.PiecesReach(size);
          } else {
            widget.Open(path);
          }
          widget.Play();
          SleepUntil(SoundClock::now() + kPlaying);
        } catch (const std::exception&) {
          // A file that is not audio fails to open; the next round opens it again.
        }
      }
      widget.Stop();
    };
    openAndPlay(kWarmUp);
    GstObject* const tracer = TakeLeaksTracer();
    QVERIFY2(tracer != nullptr, "GStreamer's leaks tracer is not running");
    g_signal_emit_by_name(tracer, "activity-start-tracking");
    openAndPlay(kRounds);
    const Activity activity = TrackedActivity(tracer);
    g_signal_emit_by_name(tracer, "activity-stop-tracking");
    gst_object_unref(tracer);

    // The tracer saw the player at work.
    QVERIFY(activity.messages.made >= kRounds);
    QVERIFY(activity.elements.made >= kRounds);
    const QByteArray counts = QStringLiteral("messages made %1, ended %2; elements made %3, ended %4")
                                  .arg(activity.messages.made)
                                  .arg(activity.messages.ended)
                                  .arg(activity.elements.made)
                                  .arg(activity.elements.ended)
                                  .toUtf8();
    QVERIFY2(activity.messages.Left() <= 0 && activity.elements.Left() <= 0, counts.constData());
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::MediaPlayerReleaseTest)
#include "MediaPlayerReleaseTest.moc"
