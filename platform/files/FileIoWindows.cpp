#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReadUpToLimit.h"
#include "platform/files/SaveTemporaries.h"

namespace quillora {

namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (IsOpen()) CloseHandle(handle_);
  }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  // Closing reports the last write error on some file systems.
  bool ReleaseAndClose() {
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed != FALSE;
  }

 private:
  HANDLE handle_;
};

std::system_error LastError(const std::filesystem::path& path) {
  return std::system_error(static_cast<int>(GetLastError()), std::system_category(), ToUtf8(path.u16string()));
}

// Writes everything or throws.
void WriteAll(HANDLE file, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) throw LastError(path);
    bytes.remove_prefix(written);
  }
}

// A draw of names that finds every one taken is no chance: something takes
// each name as it is drawn.
constexpr int kTemporaryNameDraws = 100;

// Makes a file under a fresh temporary name of `beside`'s, with CREATE_NEW: a
// name already taken, by a file or by a link planted there, is never opened,
// and another one is drawn. Open for writing, shared with no one.
HANDLE CreateTemporary(const std::filesystem::path& beside, const std::filesystem::path& target,
                       std::filesystem::path& temporary) {
  for (int draw = 0; draw < kTemporaryNameDraws; ++draw) {
    temporary = NewTemporaryPath(beside);
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) throw LastError(target);
  }
  throw std::system_error(ERROR_FILE_EXISTS, std::system_category(), ToUtf8(target.u16string()));
}

// Standard output is written where it stands, through a handle of its own;
// any other stream is opened by its name, neither made nor emptied.
HANDLE OpenStream(const std::filesystem::path& output, OutputKind kind) {
  HANDLE stream = INVALID_HANDLE_VALUE;
  if (kind == OutputKind::StandardOutput) {
    if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &stream, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      stream = INVALID_HANDLE_VALUE;
    }
  } else {
    stream = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (stream == INVALID_HANDLE_VALUE) throw LastError(output);
  return stream;
}

// Volume and index: what tells two handles of one file.
bool SameFile(HANDLE one, HANDLE other) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return GetFileInformationByHandle(one, &first) && GetFileInformationByHandle(other, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

std::u16string LastErrorText() {
  return SystemErrorText(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
}

}  // namespace

// As the platform shows a system message: without the line break and the full
// stop FormatMessage ends it with, so that the error box adds its own.
std::u16string SystemErrorText(const std::error_code& error) {
  if (error.category() != std::system_category()) return FromUtf8(error.message());
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text(buffer, buffer + length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() <= u' ' || text.back() == u'.')) text.pop_back();
  return text;
}

bool IsReadOnly(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Shared with readers only: a file another program holds open for writing is
// refused, as the platform's file streams do.
std::string ReadWholeFile(const std::filesystem::path& path, std::uintmax_t sizeLimit) {
  const auto fail = [&path] {
    throw UserFacingError(u"Cannot open file \"" + path.u16string() + u"\". " + LastErrorText());
  };
  FileHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) fail();
  // A pipe or a device could block or never end: only a file on disk is read.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
    SetLastError(ERROR_INVALID_FUNCTION);
    fail();
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) fail();
  const auto readChunk = [&](char* buffer, std::size_t capacity) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), buffer, static_cast<DWORD>(capacity), &got, nullptr)) fail();
    return static_cast<std::size_t>(got);
  };
  const auto sizeNow = [&]() -> std::uintmax_t {
    return GetFileSizeEx(file.Get(), &size) ? static_cast<std::uintmax_t>(size.QuadPart) : 0;
  };
  return ReadUpToLimit(path, static_cast<std::uintmax_t>(size.QuadPart), sizeLimit, readChunk, sizeNow);
}

// A new file in the user's folder takes the folder's security, the user's own.
GrowingFile::GrowingFile(const std::filesystem::path& path)
    : path_(path),
      handle_(
          reinterpret_cast<std::intptr_t>(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))) {
  if (reinterpret_cast<HANDLE>(handle_) == INVALID_HANDLE_VALUE) throw LastError(path);
}

GrowingFile::~GrowingFile() {
  if (reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void GrowingFile::Append(std::string_view bytes) { WriteAll(reinterpret_cast<HANDLE>(handle_), bytes, path_); }

void GrowingFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), chunk, &written, &at)) throw LastError(path_);
    bytes.remove_prefix(written);
    offset += written;
  }
  // A write at an offset moves the file pointer there; appends go on at the end.
  if (!SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), LARGE_INTEGER{}, nullptr, FILE_END)) throw LastError(path_);
}

void GrowingFile::Close() {
  const HANDLE handle =
      reinterpret_cast<HANDLE>(std::exchange(handle_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)));
  if (!CloseHandle(handle)) throw LastError(path_);
}

// The temporary takes the folder's security, as the target took it.
std::filesystem::path CreateReplacement(const std::filesystem::path& target) {
  std::filesystem::path temporary;
  CloseHandle(CreateTemporary(target, target, temporary));
  return temporary;
}

void PutInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen() || !FlushFileBuffers(file.Get()) || !file.ReleaseAndClose() ||
      !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw LastError(target);
  }
}

// The user's temporary folder is the user's own.
std::filesystem::path CreatePrivateTemporary(const std::filesystem::path& target) {
  std::filesystem::path temporary;
  CloseHandle(CreateTemporary(std::filesystem::temp_directory_path() / target.filename(), target, temporary));
  return temporary;
}

// Opened without access, which a device and a file alike allow, to ask what
// it is; a folder opens only with backup semantics.
OutputKind KindOfOutput(const std::filesystem::path& path) {
  FileHandle output(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!output.IsOpen()) return OutputKind::File;
  switch (GetFileType(output.Get())) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_CHAR:
    case FILE_TYPE_PIPE: return OutputKind::Stream;
    default: return OutputKind::Unsuitable;
  }
  if (SameFile(output.Get(), GetStdHandle(STD_OUTPUT_HANDLE))) return OutputKind::StandardOutput;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? OutputKind::Unsuitable
                                                                                               : OutputKind::File;
}

void WriteIntoStream(const std::filesystem::path& output, OutputKind kind, std::string_view bytes) {
  FileHandle stream(OpenStream(output, kind));
  WriteAll(stream.Get(), bytes, output);
  if (!stream.ReleaseAndClose()) throw LastError(output);
}

void CopyIntoStream(const std::filesystem::path& file, const std::filesystem::path& output, OutputKind kind) {
  FileHandle from(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!from.IsOpen()) throw LastError(output);
  FileHandle stream(OpenStream(output, kind));
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from.Get(), buffer, sizeof buffer, &got, nullptr)) throw LastError(output);
    if (got == 0) break;
    WriteAll(stream.Get(), std::string_view(buffer, got), output);
  }
  if (!stream.ReleaseAndClose()) throw LastError(output);
}

// ReplaceFileW keeps the target's security, and on Windows its attributes too;
// Wine drops them, so they are set again. A file that is not there yet is moved
// into place instead.
//
// The bytes go to a temporary, which is renamed to its whole name once they are
// on disk. ReplaceFileW may fail after the old file has left its name:
// ERROR_UNABLE_TO_MOVE_REPLACEMENT (it is gone) or _2 (it lives on under a name
// of its own). The new bytes are then moved into place; should that fail too,
// they are kept under the whole name while the target is missing.
void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && IsReadOnly(path)) {
    throw std::system_error(ERROR_ACCESS_DENIED, std::system_category(), ToUtf8(path.u16string()));
  }

  RemoveLeftoverTemporaries(path);
  std::filesystem::path temporary;
  FileHandle file(CreateTemporary(path, path, temporary));
  try {
    WriteAll(file.Get(), bytes, path);
    if (!FlushFileBuffers(file.Get()) || !file.ReleaseAndClose()) throw LastError(path);
  } catch (...) {
    if (file.IsOpen()) file.ReleaseAndClose();
    DeleteFileW(temporary.c_str());
    throw;
  }
  const std::filesystem::path whole = WholeTemporaryPath(temporary);
  if (!MoveFileExW(temporary.c_str(), whole.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const std::system_error error = LastError(path);
    DeleteFileW(temporary.c_str());
    throw error;
  }

  BOOL replaced = FALSE;
  if (exists)
    replaced = ReplaceFileW(path.c_str(), whole.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
  // The target may have gone since it was looked at, or have left its name
  // with the replacement still under its own.
  const DWORD replaceError = replaced ? ERROR_SUCCESS : GetLastError();
  if (!replaced &&
      (!exists || replaceError == ERROR_FILE_NOT_FOUND || replaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
       replaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)) {
    replaced = MoveFileExW(whole.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!replaced) {
    const std::system_error error = LastError(path);
    // Only while the target is whole are the new bytes not needed.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileW(whole.c_str());
    throw error;
  }
  if (exists) SetFileAttributesW(path.c_str(), attributes);
  // Bytes kept by an earlier save that could not put them in place.
  RemoveLeftoverTemporaries(path);
}

}  // namespace quillora
