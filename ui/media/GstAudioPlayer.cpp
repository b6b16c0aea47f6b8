// The player over GStreamer's playbin, in a module of its own: the program
// loads it while the first synthesis waits to play, so start-up pays nothing
// for the media libraries. It drives playbin itself rather than through Qt
// Multimedia, whose pipeline held the first sample back some 130 ms after it
// started playing; here the first sample goes to the sound server at once.
// A run of pieces has a pipeline of its own (GstPieceRun).
#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "ui/AudioPlayer.h"
#include "ui/media/GstPieceRun.h"

namespace quillora {

namespace {

// Longer than any local file takes to show whether it plays.
constexpr GstClockTime kOpenTimeout = 10 * GST_SECOND;

// The plug-ins beyond playbin's own that an MP3 played to the sound server
// goes through. Loaded when the player is made, while the first synthesis
// waits: loaded by the first open, they held its sound back some 30 ms.
constexpr const char* kPluginsOfAnMp3[] = {"coreelements", "typefindfunctions", "audioparsers", "mpg123",
                                           "audioconvert", "audioresample",     "volume",       "pulseaudio"};

class GstAudioPlayer final : public AudioPlayer {
 public:
  GstAudioPlayer() {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
      unavailable_ = error ? error->message : "GStreamer cannot start";
      g_clear_error(&error);
      return;
    }
    playbin_ = gst_element_factory_make("playbin", nullptr);
    if (!playbin_) {
      unavailable_ = "GStreamer has no playbin";
      return;
    }
    gst_object_ref_sink(playbin_);
    for (const char* name : kPluginsOfAnMp3) {
      // One that is missing is the open's to report, as with any file.
      if (GstPlugin* plugin = gst_plugin_load_by_name(name)) gst_object_unref(plugin);
    }
    // Sound only: no video or subtitle chain is ever looked for.
    gst_util_set_object_arg(G_OBJECT(playbin_), "flags", "audio");
    // Nothing runs a main loop for this bus: what matters is noted as it is
    // posted, and every message is dropped and released there, so none pile
    // up.
    GstBus* bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(bus, &GstAudioPlayer::NoteMessage, this, nullptr);
    gst_object_unref(bus);
  }

  ~GstAudioPlayer() override {
    run_.reset();
    if (!playbin_) return;
    gst_element_set_state(playbin_, GST_STATE_NULL);
    gst_object_unref(playbin_);
  }

  GstAudioPlayer(const GstAudioPlayer&) = delete;
  GstAudioPlayer& operator=(const GstAudioPlayer&) = delete;

  void Open(const std::filesystem::path& file) override {
    Close();
    if (!playbin_) throw std::runtime_error(unavailable_);
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(file.c_str(), &error);
    if (!uri) {
      const std::string reason = error ? error->message : "not a file name";
      g_clear_error(&error);
      throw std::runtime_error(reason);
    }
    g_object_set(playbin_, "uri", uri, nullptr);
    g_free(uri);
    // Prerolled, so that a file that does not play fails here and play only
    // starts the clock. Play follows at once: the time a prerolled pipeline
    // spends paused delays its first sample in the sound server by as much.
    if (gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(playbin_, nullptr, nullptr, kOpenTimeout) != GST_STATE_CHANGE_SUCCESS) {
      const std::string reason = TakeError();
      Close();
      throw std::runtime_error(reason);
    }
    open_ = true;
  }

  // A run that has played to its end stays open and silent: 播放 opens the
  // file its pieces were joined into.
  void Play() override {
    if (run_) {
      run_->Play();
      return;
    }
    if (!open_) throw std::runtime_error("no file open");
    if (ended_.exchange(false)) {
      gst_element_seek_simple(playbin_, GST_FORMAT_TIME, static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH), 0);
    }
    gst_element_set_state(playbin_, GST_STATE_PLAYING);
  }

  // Back to the start with the sound server's stream released, so that the
  // sound ends at once; the file stays open. A run of pieces ends.
  void Stop() override {
    if (run_) {
      run_.reset();
      return;
    }
    if (!open_) return;
    gst_element_set_state(playbin_, GST_STATE_READY);
    ended_ = false;
  }

  void OpenPieces(const std::filesystem::path& file, std::uint64_t audioStart) override {
    Close();
    if (!playbin_) throw std::runtime_error(unavailable_);
    run_ = std::make_unique<GstPieceRun>(file, audioStart);
  }

  // A piece that comes after its run was stopped or closed goes nowhere.
  void PiecesReach(std::uint64_t end) override {
    if (run_) run_->Reach(end);
  }

  void EndPieces() override {
    if (run_) run_->End();
  }

 private:
  void Close() {
    run_.reset();
    if (playbin_) gst_element_set_state(playbin_, GST_STATE_NULL);
    open_ = false;
    ended_ = false;
    // What went wrong with the file closed is of no more interest.
    TakeError();
  }

  // GStreamer's words for why the file did not open.
  std::string TakeError() {
    const std::lock_guard lock(errorMutex_);
    std::string error = error_.empty() ? "the file cannot be played" : error_;
    error_.clear();
    return error;
  }

  // On whichever thread posts the message.
  static GstBusSyncReply NoteMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<GstAudioPlayer*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) self->ended_ = true;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      const std::lock_guard lock(self->errorMutex_);
      if (self->error_.empty() && error) self->error_ = error->message;
      g_clear_error(&error);
    }
    // A handler that drops a message owns it, and each message holds the
    // element that posted it.
    gst_message_unref(message);
    return GST_BUS_DROP;
  }

  GstElement* playbin_ = nullptr;
  std::unique_ptr<GstPieceRun> run_;
  std::string unavailable_;
  bool open_ = false;
  std::atomic<bool> ended_ = false;
  std::mutex errorMutex_;
  std::string error_;
};

}  // namespace

}  // namespace quillora

// The module's one entry. The player has no Qt objects, so the owner is not
// used and the module links no Qt.
class QObject;
extern "C" __attribute__((visibility("default"))) quillora::AudioPlayer* quillora_make_audio_player(QObject*) {
  return new quillora::GstAudioPlayer();
}
