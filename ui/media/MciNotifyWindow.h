// A message-only window that takes MCI's notifications on the thread that
// made it: that thread's message loop (Qt's, in the program) dispatches them.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <functional>

namespace quillora {

class MciNotifyWindow {
 public:
  // Called with MM_MCINOTIFY's flags (MCI_NOTIFY_SUCCESSFUL...).
  using Handler = std::function<void(WPARAM flags)>;

  // Throws std::runtime_error when the window cannot be made.
  explicit MciNotifyWindow(Handler handler);
  ~MciNotifyWindow();
  MciNotifyWindow(const MciNotifyWindow&) = delete;
  MciNotifyWindow& operator=(const MciNotifyWindow&) = delete;

  HWND Handle() const { return window_; }

  // Drops the notifications posted but not yet dispatched, of devices
  // closed since, which must not be taken for those of devices opened later.
  void DropPending();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Handler handler_;
  HWND window_ = nullptr;
};

}  // namespace quillora
