#include "ui/media/GstPieceRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quillora {

namespace {

using namespace std::chrono_literals;

// The pieces come as bytes of one MP3 form, so the parser and decoder are
// named rather than found; the sink is the one playbin would choose.
constexpr const char* kPipeline =
    "appsrc name=pieces format=bytes stream-type=stream"
    " ! mpegaudioparse name=frames ! mpg123audiodec ! audioconvert ! audioresample"
    " ! autoaudiosink name=sink";
constexpr const char* kPieceCaps = "audio/mpeg, mpegversion=(int)1";

// What the source reads of the file at a time, once what it read before has
// gone on: about a second of the service's 32 kbit/s audio. Nothing between
// the source and the sink queues, so the run holds this and what the sink
// holds (kSinkBufferMicroseconds) ahead of what is heard.
constexpr std::uint64_t kReadBytes = 4096;
// No MPEG audio frame is longer: layer II at 384 kbit/s and 32 kHz, padded.
// Fewer bytes than this left unparsed are no frame, such as the bytes after
// a reply's last frame that the join keeps, and no audio waits behind them.
constexpr std::uint64_t kLongestFrame = 1729;
// How often the watch looks at the audio left while the run plays.
constexpr auto kWatchPeriod = 10ms;
// With every frame the file holds parsed and less audio than this left at
// the sink, the run is about to go dry and pauses: early enough for a watch
// that looks every kWatchPeriod on a loaded machine, and late enough that a
// piece that comes just after it costs less silence than a join may.
constexpr GstClockTime kLowWater = 100 * GST_MSECOND;
// Held ahead by the sound server, rather than a sink's default 200 ms: on a
// loaded machine the sink fell behind that, and the audio it had been late
// for was dropped.
constexpr gint64 kSinkBufferMicroseconds = 500'000;

}  // namespace

GstPieceRun::GstPieceRun(const std::filesystem::path& file, std::uint64_t audioStart)
    : audioStart_(audioStart), read_(audioStart), reached_(audioStart) {
  file_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (file_ < 0) throw std::system_error(errno, std::generic_category(), file.string());
  try {
    MakePipeline();
    WatchPad("frames", "src", &GstPieceRun::NoteParsed);
    WatchPad("sink", "sink", &GstPieceRun::NoteDelivered);
    Start();
  } catch (...) {
    ::close(file_);
    throw;
  }
  watch_ = std::thread([this] { Watch(); });
}

GstPieceRun::~GstPieceRun() {
  {
    const std::lock_guard lock(mutex_);
    const std::lock_guard feed(feedMutex_);
    closing_ = true;
  }
  // Once closing, the streaming thread waits for nothing more to read and
  // the watch leaves the pipeline alone: silence first.
  fed_.notify_all();
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  wake_.notify_all();
  watch_.join();
  gst_object_unref(source_);
  gst_object_unref(pipeline_);
  ::close(file_);
}

void GstPieceRun::Reach(std::uint64_t end) {
  const std::lock_guard lock(mutex_);
  if (ending_) return;
  {
    const std::lock_guard feed(feedMutex_);
    if (end <= reached_) return;
    reached_ = end;
  }
  fed_.notify_all();
  if (waiting_) GoOn();
}

void GstPieceRun::End() {
  const std::lock_guard lock(mutex_);
  if (ending_) return;
  {
    const std::lock_guard feed(feedMutex_);
    ending_ = true;
  }
  fed_.notify_all();
  if (waiting_) GoOn();
}

void GstPieceRun::Play() {
  {
    const std::lock_guard lock(mutex_);
    playing_ = true;
    if (!waiting_) gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  }
  wake_.notify_all();
}

void GstPieceRun::MakePipeline() {
  GError* error = nullptr;
  pipeline_ = gst_parse_launch_full(kPipeline, nullptr, GST_PARSE_FLAG_FATAL_ERRORS, &error);
  if (!pipeline_) {
    const std::string reason = error ? error->message : "the pipeline cannot be made";
    g_clear_error(&error);
    throw std::runtime_error(reason);
  }
  gst_object_ref_sink(pipeline_);
  source_ = gst_bin_get_by_name(GST_BIN(pipeline_), "pieces");
  GstCaps* caps = gst_caps_from_string(kPieceCaps);
  g_object_set(source_, "caps", caps, nullptr);
  gst_caps_unref(caps);
  g_signal_connect(source_, "need-data", G_CALLBACK(&GstPieceRun::NeedData), this);
  g_signal_connect(pipeline_, "deep-element-added", G_CALLBACK(&GstPieceRun::SetUpSink), nullptr);
  // Nothing is reported from the run, and nothing runs a main loop for its
  // bus: every message is dropped as it is posted.
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_set_flushing(bus, TRUE);
  gst_object_unref(bus);
}

void GstPieceRun::WatchPad(const char* element, const char* pad, GstPadProbeCallback note) {
  GstElement* found = gst_bin_get_by_name(GST_BIN(pipeline_), element);
  GstPad* watched = gst_element_get_static_pad(found, pad);
  gst_pad_add_probe(watched, GST_PAD_PROBE_TYPE_BUFFER, note, this, nullptr);
  gst_object_unref(watched);
  gst_object_unref(found);
}

// Ready, with the sound server's connection made, and no further: the time a
// run spends prerolled before play delays its first sound by as much, and the
// window plays the first piece only after a wait. Nothing is read before play.
void GstPieceRun::Start() {
  if (gst_element_set_state(pipeline_, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) return;
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(source_);
  gst_object_unref(pipeline_);
  throw std::runtime_error("the pieces cannot be played");
}

// Sleeps while there is nothing to watch: before play, while waiting for a
// piece, and once the last has come.
void GstPieceRun::Watch() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (!playing_ || waiting_ || ending_) {
      wake_.wait(lock);
      continue;
    }
    wake_.wait_for(lock, kWatchPeriod);
    if (!closing_ && RunsDry()) WaitForTheNextPiece();
  }
}

bool GstPieceRun::RunsDry() {
  if (!playing_ || waiting_ || ending_) return false;
  {
    const std::lock_guard feed(feedMutex_);
    if (audioStart_ + parsedBytes_ + kLongestFrame <= reached_) return false;
  }
  gint64 position = 0;
  if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) || position < 0) return false;
  return deliveredEnd_ < static_cast<std::uint64_t>(position) + kLowWater;
}

// The sound server keeps what it holds while the pipeline is paused.
void GstPieceRun::WaitForTheNextPiece() {
  gst_element_set_state(pipeline_, GST_STATE_PAUSED);
  waiting_ = true;
}

void GstPieceRun::GoOn() {
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  waiting_ = false;
  wake_.notify_all();
}

// On the streaming thread, each time the source has handed on all it was
// given: the next part of the file once the file holds it, or the end once
// every piece has been read. Waiting here is the source waiting for data, as
// it would for a push; a close wakes it first.
void GstPieceRun::NeedData(GstElement*, guint, gpointer data) { static_cast<GstPieceRun*>(data)->Feed(); }

void GstPieceRun::Feed() {
  std::uint64_t length = 0;
  {
    std::unique_lock feed(feedMutex_);
    fed_.wait(feed, [this] { return closing_ || ending_ || read_ < reached_; });
    // The stop flushes the source.
    if (closing_) return;
    length = std::min(reached_ - read_, kReadBytes);
  }
  GstFlowReturn flow = GST_FLOW_OK;
  if (GstBuffer* buffer = length > 0 ? ReadAhead(length) : nullptr) {
    g_signal_emit_by_name(source_, "push-buffer", buffer, &flow);
    gst_buffer_unref(buffer);
    return;
  }
  // Every piece read, or a file that cannot be read further: what was read
  // plays to its end.
  g_signal_emit_by_name(source_, "end-of-stream", &flow);
}

// The next bytes of the file, up to `length` (at most kReadBytes; a short
// read leaves the rest to the next call); null when none can be read. Read
// into a buffer of a size known here, so that the read is checked against it
// (_FORTIFY_SOURCE), then handed to GStreamer.
GstBuffer* GstPieceRun::ReadAhead(std::uint64_t length) {
  std::array<char, kReadBytes> bytes;
  ssize_t got;
  do {
    got = ::pread(file_, bytes.data(), static_cast<std::size_t>(length), static_cast<off_t>(read_));
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return nullptr;
  read_ += static_cast<std::uint64_t>(got);
  return gst_buffer_new_memdup(bytes.data(), static_cast<gsize>(got));
}

// On whichever thread adds the sink, as the pipeline first starts.
void GstPieceRun::SetUpSink(GstBin*, GstBin*, GstElement* element, gpointer) {
  if (!GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK) ||
      !g_object_class_find_property(G_OBJECT_GET_CLASS(element), "buffer-time"))
    return;
  g_object_set(element, "buffer-time", kSinkBufferMicroseconds, nullptr);
}

// The parser marks each frame with where it starts in the audio read.
GstPadProbeReturn GstPieceRun::NoteParsed(GstPad*, GstPadProbeInfo* info, gpointer data) {
  GstBuffer* frame = GST_PAD_PROBE_INFO_BUFFER(info);
  if (GST_BUFFER_OFFSET_IS_VALID(frame))
    static_cast<GstPieceRun*>(data)->parsedBytes_ = GST_BUFFER_OFFSET(frame) + gst_buffer_get_size(frame);
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn GstPieceRun::NoteDelivered(GstPad*, GstPadProbeInfo* info, gpointer data) {
  GstBuffer* audio = GST_PAD_PROBE_INFO_BUFFER(info);
  if (GST_BUFFER_PTS_IS_VALID(audio) && GST_BUFFER_DURATION_IS_VALID(audio))
    static_cast<GstPieceRun*>(data)->deliveredEnd_ = GST_BUFFER_PTS(audio) + GST_BUFFER_DURATION(audio);
  return GST_PAD_PROBE_OK;
}

}  // namespace quillora
