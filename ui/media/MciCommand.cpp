/*
 * Sends MCI command strings through mciSendStringW and returns its error code; CommandMci turns a
 * failure into an exception with the system's error text, or with the bare number when no text is
 * found.
 */
#include "ui/media/MciCommand.h"

#include <iterator>
#include <stdexcept>

#include "platform/codepage/Utf.h"

namespace quillora {

MCIERROR SendMci(const std::wstring& command, std::wstring* answer, HWND callback) {
  // Zeroed first, so a command that writes no reply gives an empty answer.
  wchar_t text[128] = {};
  const MCIERROR error = mciSendStringW(command.c_str(), text, static_cast<UINT>(std::size(text)), callback);
  if (answer) *answer = text;
  return error;
}

void CommandMci(const std::wstring& command, HWND callback) {
  const MCIERROR error = SendMci(command, nullptr, callback);
  if (error == 0) return;
  wchar_t reason[256] = {};
  if (!mciGetErrorStringW(error, reason, static_cast<UINT>(std::size(reason))))
    throw std::runtime_error("MCI error " + std::to_string(error));
  throw std::runtime_error(ToUtf8(reinterpret_cast<const char16_t*>(reason)));
}

}  // namespace quillora
