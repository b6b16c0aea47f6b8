/*
 * Registers a window class under this module's handle and makes a message-only window whose
 * procedure hands each MM_MCINOTIFY to the handler. The object's pointer travels through the
 * creation parameter into the window's user data at WM_NCCREATE.
 */
#include "ui/media/MciNotifyWindow.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace quillora {

namespace {

constexpr wchar_t kClassName[] = L"QuilloraMciNotify";

// This module's own, so that the class goes with the module that has its
// window procedure.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  // Given an address in this module's data, the call finds this module rather than the executable,
  // and it leaves the reference count as it is.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, kClassName,
                     &module);
  return module;
}

}  // namespace

MciNotifyWindow::MciNotifyWindow(Handler handler) : handler_(std::move(handler)) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &MciNotifyWindow::Procedure;
  windowClass.hInstance = ThisModule();
  windowClass.lpszClassName = kClassName;
  // Registered by the first player; each later one finds it there.
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("cannot register the notification window: error " + std::to_string(GetLastError()));
  // HWND_MESSAGE makes a window that is never shown and only takes messages; `this` becomes the
  // creation parameter stored at WM_NCCREATE.
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, this);
  if (!window_)
    throw std::runtime_error("cannot make the notification window: error " + std::to_string(GetLastError()));
}

MciNotifyWindow::~MciNotifyWindow() { DestroyWindow(window_); }

void MciNotifyWindow::DropPending() {
  MSG message;
  // Each call removes one MM_MCINOTIFY of this window, so the loop empties them all and leaves
  // every other message queued.
  while (PeekMessageW(&message, window_, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) {
  }
}

LRESULT CALLBACK MciNotifyWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  } else if (message == MM_MCINOTIFY) {
    // A zero pointer, as before WM_NCCREATE has stored it, falls through to the default procedure.
    if (auto* self = reinterpret_cast<MciNotifyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      self->handler_(wParam);
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quillora
