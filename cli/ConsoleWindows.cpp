#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstdio>

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "platform/codepage/Utf.h"

namespace quillora::console {

namespace {

struct HeldTemporary {
  wchar_t path[32768];
  volatile LONG held;
};
std::array<HeldTemporary, kTemporarySlots> heldTemporaries{};

// Runs on a thread of its own. The growing file is open with delete sharing,
// so it goes once the process has ended, which closes it.
BOOL WINAPI EndAtControl(DWORD) {
  for (HeldTemporary& temporary : heldTemporaries) {
    if (temporary.held) ::DeleteFileW(temporary.path);
  }
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(Code(ExitStatus::Interrupted)));
  return TRUE;
}

void Write(std::FILE* stream, std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

}  // namespace

void Prepare() {
  ::SetConsoleOutputCP(CP_UTF8);
  // The progress line's escape that clears the rest of the line.
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (::GetConsoleMode(error, &mode)) ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  ::_setmode(_fileno(stdin), _O_BINARY);
  ::_setmode(_fileno(stdout), _O_BINARY);
  ::_setmode(_fileno(stderr), _O_BINARY);
  ::SetConsoleCtrlHandler(&EndAtControl, TRUE);
}

std::vector<std::string> Utf8Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int at = 0; at < count; ++at) {
    arguments.push_back(ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(wide[at]))));
  }
  ::LocalFree(wide);
  return arguments;
}

// Windows shows a process's command line to its own user and to
// administrators only, and keeps it apart from argv, so there is nothing of
// the kind to blank.
void HideOptionValue(int, char**, std::string_view) {}

bool StandardErrorIsTerminal() { return ::_isatty(_fileno(stderr)) != 0; }

void WriteStandardOutput(std::string_view utf8) { Write(stdout, utf8); }

void WriteStandardError(std::string_view utf8) { Write(stderr, utf8); }

void HoldTemporary(std::size_t slot, const std::filesystem::path& path) {
  HeldTemporary& temporary = heldTemporaries.at(slot);
  temporary.held = 0;
  const std::wstring& native = path.native();
  const std::size_t length = std::min(native.size(), std::size(temporary.path) - 1);
  native.copy(temporary.path, length);
  temporary.path[length] = L'\0';
  temporary.held = 1;
}

void ReleaseTemporary(std::size_t slot) { heldTemporaries.at(slot).held = 0; }

}  // namespace quillora::console
