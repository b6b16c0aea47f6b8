// Whole-file reads and writes, with the platform's error texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/error/UserFacingError.h"

namespace quillora {

// The system's description of an error, as the user is shown it.
std::u16string SystemErrorText(const std::error_code& error);

// True for an existing regular file (a folder of that name does not count).
bool IsFile(const std::filesystem::path& path);

// On Windows the read-only attribute. Elsewhere its stand-in, which holds for
// root too: a file the user may not write, or whose write permissions are all
// off.
bool IsReadOnly(const std::filesystem::path& path);

// Thrown by ReadWholeFile for a file larger than its size limit, before more
// than the limit is read, in the words of any other file that cannot be read:
// Cannot open file "<path>". File too large (<size> bytes)
class FileTooLarge : public UserFacingError {
 public:
  FileTooLarge(const std::filesystem::path& path, std::uintmax_t size);
};

// Throws UserFacingError "Cannot open file "<path>". <reason>" when the file
// cannot be opened or read; on Windows also while another program holds it
// open for writing. Only a regular file is read: a FIFO or a device fails at
// once instead of blocking or never ending, a folder with "Is a directory". A
// file larger than the limit throws FileTooLarge.
std::string ReadWholeFile(const std::filesystem::path& path,
                          std::uintmax_t sizeLimit = std::numeric_limits<std::uintmax_t>::max());

// What the user is shown when a file cannot be created or written:
// Cannot create file "<path>". <reason>
std::u16string CannotCreateFileText(const std::filesystem::path& path, const std::error_code& error);

// A file written as its parts come: created, which only the user may read
// and write (0600; on Windows the folder's security, the user's own), or
// emptied; appended to; and patched in place where a part at its start is
// known only at the end. Others may read it (and, on Windows, delete it)
// while it grows. Every call throws std::system_error on failure; closing
// reports the last write error, and the destructor closes quietly.
class GrowingFile {
 public:
  explicit GrowingFile(const std::filesystem::path& path);
  ~GrowingFile();
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;

  void Append(std::string_view bytes);
  // Overwrites bytes already written, from `offset`; the end stays where it is.
  void WriteAt(std::uint64_t offset, std::string_view bytes);
  void Close();

 private:
  std::filesystem::path path_;
  std::intptr_t handle_;  // the descriptor, or on Windows the HANDLE
};

// Creates the file as GrowingFile does, or empties it, then writes the bytes.
// Throws std::system_error on failure.
void WritePrivateFile(const std::filesystem::path& path, std::string_view bytes);

// The file that holds what was last saved to the target: the target itself,
// or, while it is missing, the newest whole temporary that a save could not
// put in place (SaveTemporaries.h), which loads read and saves start from.
std::filesystem::path SavedFile(const std::filesystem::path& target);

// A file written under a temporary name and put in its target's place when
// whole. CreateReplacement makes the temporary beside the target, empty, to be
// written by name (GrowingFile keeps the permissions it was made with): under a
// name no file had (SaveTemporaries.h names it; a name found taken, by a file
// or by a symbolic link planted there, is never opened, and another is drawn),
// with the permissions ReplaceFileAtomically gives: an existing target's own,
// a new one's from the umask. PutInPlace flushes the written temporary to
// disk, then renames it over the target, so that a power cut leaves the old
// file or the new one whole. Both throw std::system_error naming the target;
// a temporary that could not be put in place is the caller's to remove.
std::filesystem::path CreateReplacement(const std::filesystem::path& target);
void PutInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target);

// A temporary made as CreateReplacement makes one, but in the system's folder
// for temporary files and only the user's to read and write: for bytes on
// their way into a stream. Throws std::system_error naming the target.
std::filesystem::path CreatePrivateTemporary(const std::filesystem::path& target);

// What an output's path names, followed through symbolic links as the
// system follows them (/dev/stdout names standard output's file).
enum class OutputKind {
  File,            // a regular file or nothing yet: replaced whole
  Stream,          // a FIFO or a character device: written into as it stands
  StandardOutput,  // what standard output writes to, whatever it is
  Unsuitable,      // a folder, a socket, a block device...
};
OutputKind KindOfOutput(const std::filesystem::path& path);

// Writes the bytes, or the file's, into an output of kind Stream (opened by
// its name, never made or emptied) or StandardOutput (written where it stands,
// an append or an offset kept). A FIFO's writer waits for its reader. Throws
// std::system_error naming the output.
void WriteIntoStream(const std::filesystem::path& output, OutputKind kind, std::string_view bytes);
void CopyIntoStream(const std::filesystem::path& file, const std::filesystem::path& output, OutputKind kind);

// Replaces the file whole or not at all: the bytes go to a temporary file in the
// same folder, are flushed to disk and renamed over the target, which keeps its
// permissions (on Windows its attributes and security); a new file gets its
// mode from the umask. Leftovers of earlier saves of it that were killed are
// cleared. A read-only target is
// refused (EACCES, on Windows ERROR_ACCESS_DENIED). Throws std::system_error on
// failure; the old file is then intact, or, where Windows took it away before
// the new one could take its name, the new bytes are kept for SavedFile.
void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quillora
