// The player over the Windows media control interface (MCI), in a module of
// its own like the GStreamer one elsewhere: the device is chosen from the
// file's extension, playback runs in the background, and a play at the end
// starts again from the beginning.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/codepage/Utf.h"
#include "ui/AudioPlayer.h"

namespace quillora {

namespace {

class MciAudioPlayer final : public AudioPlayer {
 public:
  // Each player has a device alias of its own.
  MciAudioPlayer() : alias_(L"quillora_audio_" + std::to_wstring(reinterpret_cast<std::uintptr_t>(this))) {}
  ~MciAudioPlayer() override { Close(); }

  void Open(const std::filesystem::path& file) override {
    Close();
    // No type: MCI picks the device from the extension. Not shareable.
    Command(L"open \"" + file.wstring() + L"\" alias " + alias_);
    open_ = true;
    // Position and length in the same unit, so that the end is recognised.
    Send(L"set " + alias_ + L" time format milliseconds");
  }

  void Play() override {
    if (!open_) throw std::runtime_error("no file open");
    const std::wstring position = Status(L"position");
    if (!position.empty() && position == Status(L"length")) Send(L"seek " + alias_ + L" to start");
    // A failing play command is not reported, as the window expects.
    Send(L"play " + alias_);
  }

  void Stop() override {
    if (open_) Send(L"stop " + alias_);
  }

  // PLACEHOLDER until the run of pieces is built.
  void OpenPieces(const std::filesystem::path&) override { throw std::runtime_error("pieces: not yet"); }
  void AppendPiece(std::string_view) override { throw std::runtime_error("pieces: not yet"); }
  void EndPieces() override {}

 private:
  void Close() {
    if (open_) Send(L"close " + alias_);
    open_ = false;
  }

  static MCIERROR Send(const std::wstring& command, std::wstring* answer = nullptr) {
    wchar_t text[128] = {};
    const MCIERROR error = mciSendStringW(command.c_str(), text, static_cast<UINT>(std::size(text)), nullptr);
    if (answer) *answer = text;
    return error;
  }

  // Sends the command; throws the system's media error text when it fails.
  static void Command(const std::wstring& command) {
    const MCIERROR error = Send(command);
    if (error == 0) return;
    wchar_t reason[256] = {};
    if (!mciGetErrorStringW(error, reason, static_cast<UINT>(std::size(reason))))
      throw std::runtime_error("MCI error " + std::to_string(error));
    throw std::runtime_error(ToUtf8(reinterpret_cast<const char16_t*>(reason)));
  }

  std::wstring Status(const wchar_t* item) const {
    std::wstring answer;
    return Send(L"status " + alias_ + L" " + item, &answer) == 0 ? answer : std::wstring();
  }

  std::wstring alias_;
  bool open_ = false;
};

}  // namespace

}  // namespace quillora

// The module's one entry. MCI needs no Qt objects, so the owner is not used
// and the module links no Qt.
class QObject;
extern "C" __declspec(dllexport) quillora::AudioPlayer* quillora_make_audio_player(QObject*) {
  return new quillora::MciAudioPlayer();
}
