// A run of MP3 pieces played over GStreamer as they are appended: one stream
// from appsrc through the parser and decoder to the sound server, so pieces
// that come in time join with no gap of their own. When the audio received
// is about to run out and the next piece has not come, the pipeline pauses,
// the sound server keeping what it still holds, and plays on from there when
// the piece comes: with the clock left running, the sink would drop the
// audio that followed as late.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

namespace quillora {

// Made on the window's thread, which makes every call; GStreamer's threads
// only note what passes through the pipeline, and a thread of the run's own
// pauses it when the audio runs out.
class GstPieceRun {
 public:
  // Ready to play, the first piece yet to come. Throws when the pipeline
  // cannot be made or readied.
  GstPieceRun();
  // Silences at once.
  ~GstPieceRun();
  GstPieceRun(const GstPieceRun&) = delete;
  GstPieceRun& operator=(const GstPieceRun&) = delete;

  // Whole frames, of the one form every piece has.
  void Append(std::string_view audio);
  // No piece follows: the run plays to the end of the last one.
  void End();
  void Play();

 private:
  void MakePipeline();
  void WatchPad(const char* element, const char* pad, GstPadProbeCallback note);
  void Start();
  void Watch();
  bool RunsDry() const;
  void WaitForTheNextPiece();
  void GoOn();

  static void SetUpSink(GstBin*, GstBin*, GstElement* element, gpointer);
  static GstPadProbeReturn NoteParsed(GstPad*, GstPadProbeInfo* info, gpointer data);
  static GstPadProbeReturn NoteDelivered(GstPad*, GstPadProbeInfo* info, gpointer data);

  GstElement* pipeline_ = nullptr;
  GstElement* source_ = nullptr;

  // Written on GStreamer's threads. Bytes: how far into the appended audio
  // the parser has come. Time: where the last audio handed to the sink ends.
  std::atomic<std::uint64_t> parsedBytes_ = 0;
  std::atomic<std::uint64_t> deliveredEnd_ = 0;

  // Guards the pipeline's state and what decides it, between the window's
  // thread and the watch. GStreamer's threads never take it, so a state
  // change made under it cannot wait on one that does.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t appendedBytes_ = 0;
  bool playing_ = false;  // Play was asked
  bool waiting_ = false;  // paused for the next piece
  bool ending_ = false;   // End was asked
  bool closing_ = false;
  std::thread watch_;
};

}  // namespace quillora
