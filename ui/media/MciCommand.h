// Command strings to the media control interface (MCI).
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <string>

namespace quillora {

// Sends the command; the error it gave, 0 for none. `answer` takes the
// device's reply, and with "notify" in the command `callback` gets its
// MM_MCINOTIFY.
MCIERROR SendMci(const std::wstring& command, std::wstring* answer = nullptr, HWND callback = nullptr);

// Sends the command; throws std::runtime_error with the system's media error
// text when it fails.
void CommandMci(const std::wstring& command, HWND callback = nullptr);

}  // namespace quillora
