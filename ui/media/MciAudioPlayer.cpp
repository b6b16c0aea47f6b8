// The player over the Windows media control interface (MCI), in a module of
// its own like the GStreamer one elsewhere: the device is chosen from the
// file's extension, playback runs in the background, and a play at the end
// starts again from the beginning. A run of pieces plays through
// MciPieceRun, which learns the end of each piece from MCI's notifications to
// a window of this thread.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "ui/AudioPlayer.h"
#include "ui/media/MciCommand.h"
#include "ui/media/MciNotifyWindow.h"
#include "ui/media/MciPieceRun.h"

namespace quillora {

namespace {

class MciAudioPlayer final : public AudioPlayer {
 public:
  // Each player has device aliases of its own.
  MciAudioPlayer() : alias_(L"quillora_audio_" + std::to_wstring(reinterpret_cast<std::uintptr_t>(this))) {}
  ~MciAudioPlayer() override { Close(); }

  void Open(const std::filesystem::path& file) override {
    Close();
    // No type: MCI picks the device from the extension. Not shareable.
    CommandMci(L"open \"" + file.wstring() + L"\" alias " + alias_);
    open_ = true;
    // Position and length in the same unit, so that the end is recognised.
    SendMci(L"set " + alias_ + L" time format milliseconds");
  }

  void Play() override {
    if (run_) {
      run_->Play();
      EndRunIfOver();
      return;
    }
    if (!open_) throw std::runtime_error("no file open");
    const std::wstring position = Status(L"position");
    if (!position.empty() && position == Status(L"length")) SendMci(L"seek " + alias_ + L" to start");
    // A failing play command is not reported, as the window expects.
    SendMci(L"play " + alias_);
  }

  void Stop() override {
    if (open_) SendMci(L"stop " + alias_);
    EndRun();
  }

  void OpenPieces(const std::filesystem::path& file, std::uint64_t audioStart) override {
    Close();
    // Made by the first run, on the thread that calls the player: the
    // window's, whose message loop dispatches the notifications.
    if (!notify_) notify_.emplace([this](WPARAM flags) { Notified(flags); });
    run_.emplace(file, audioStart, alias_ + L"_piece", notify_->Handle());
  }

  void PiecesReach(std::uint64_t end) override {
    if (!run_) throw std::runtime_error("no run of pieces open");
    run_->Reach(end);
  }

  void EndPieces() override {
    if (!run_) return;
    run_->End();
    EndRunIfOver();
  }

 private:
  void Close() {
    if (open_) SendMci(L"close " + alias_);
    open_ = false;
    EndRun();
  }

  void Notified(WPARAM flags) {
    if (!run_) return;
    run_->Notified(flags);
    EndRunIfOver();
  }

  void EndRunIfOver() {
    if (run_->Over()) EndRun();
  }

  void EndRun() {
    if (!run_) return;
    run_.reset();
    notify_->DropPending();
  }

  std::wstring Status(const wchar_t* item) const {
    std::wstring answer;
    return SendMci(L"status " + alias_ + L" " + item, &answer) == 0 ? answer : std::wstring();
  }

  std::wstring alias_;
  bool open_ = false;
  std::optional<MciNotifyWindow> notify_;
  std::optional<MciPieceRun> run_;
};

}  // namespace

}  // namespace quillora

// The module's one entry. MCI needs no Qt objects, so the owner is not used
// and the module links no Qt.
class QObject;
extern "C" __declspec(dllexport) quillora::AudioPlayer* quillora_make_audio_player(QObject*) {
  return new quillora::MciAudioPlayer();
}
