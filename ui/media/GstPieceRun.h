// A run of MP3 pieces played over GStreamer from the file they are joined
// into, as far as the file holds them: one stream from appsrc through the
// parser and decoder to the sound server, so pieces that come in time join
// with no gap of their own. The source reads the file only as the sound
// server takes the audio, so that a text whose pieces come far faster than
// they play holds a few seconds of it in memory, not the whole text. When the
// audio the file holds is about to run out and the next piece has not come,
// the pipeline pauses, the sound server keeping what it still holds, and
// plays on from there when the piece comes: with the clock left running, the
// sink would drop the audio that followed as late.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

namespace quillora {

// Made on the window's thread, which makes every call and only notes how far
// the file holds pieces. GStreamer's streaming thread reads the file as the
// pipeline asks for more; its other threads only note what passes through
// the pipeline; and a thread of the run's own pauses it when the audio runs
// out.
class GstPieceRun {
 public:
  // Ready to play the file's audio from `audioStart`, none of it there yet.
  // Throws std::system_error when the file cannot be opened, and
  // std::runtime_error when the pipeline cannot be made or readied.
  GstPieceRun(const std::filesystem::path& file, std::uint64_t audioStart);
  // Silences at once.
  ~GstPieceRun();
  GstPieceRun(const GstPieceRun&) = delete;
  GstPieceRun& operator=(const GstPieceRun&) = delete;

  // The file holds whole frames of the one form every piece has up to `end`.
  void Reach(std::uint64_t end);
  // No piece follows: the run plays to the end of the last one.
  void End();
  void Play();

 private:
  void MakePipeline();
  void WatchPad(const char* element, const char* pad, GstPadProbeCallback note);
  void Start();
  void Watch();
  bool RunsDry();
  void WaitForTheNextPiece();
  void GoOn();
  void Feed();
  GstBuffer* ReadAhead(std::uint64_t length);

  static void SetUpSink(GstBin*, GstBin*, GstElement* element, gpointer);
  static void NeedData(GstElement*, guint, gpointer data);
  static GstPadProbeReturn NoteParsed(GstPad*, GstPadProbeInfo* info, gpointer data);
  static GstPadProbeReturn NoteDelivered(GstPad*, GstPadProbeInfo* info, gpointer data);

  GstElement* pipeline_ = nullptr;
  GstElement* source_ = nullptr;
  const std::uint64_t audioStart_;

  // The streaming thread's alone while the pipeline runs: the file, and how
  // far it has been read.
  int file_ = -1;
  std::uint64_t read_;

  // Written on GStreamer's threads. Bytes: how far into the audio the parser
  // has come. Time: where the last audio handed to the sink ends.
  std::atomic<std::uint64_t> parsedBytes_ = 0;
  std::atomic<std::uint64_t> deliveredEnd_ = 0;

  // The state lock: guards the pipeline's state and what decides it, between
  // the window's thread and the watch. GStreamer's threads never take it, so
  // a state change made under it cannot wait on one that does.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool playing_ = false;  // Play was asked
  bool waiting_ = false;  // paused for the next piece
  // The feed lock: guards how far the file may be read, between the window's
  // thread and the watch, which take it inside the state lock, and the
  // streaming thread, which waits on `fed_` under it for more to read. It is
  // never held across a call into GStreamer.
  std::mutex feedMutex_;
  std::condition_variable fed_;
  std::uint64_t reached_;  // the file holds whole pieces up to here
  // Written under both locks, so read under either.
  bool ending_ = false;   // End was asked
  bool closing_ = false;  // the run is being destroyed
  std::thread watch_;
};

}  // namespace quillora
