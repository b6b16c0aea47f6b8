/*
 * Reads a file into one string through caller-given chunk and size callbacks, refusing it when its
 * size at opening or the bytes read so far pass the limit.
 */
#include "platform/files/ReadUpToLimit.h"

#include <algorithm>

#include "platform/files/FileIo.h"

namespace quillora {

std::string ReadUpToLimit(const std::filesystem::path& path, std::uintmax_t fileSize, std::uintmax_t sizeLimit,
                          const std::function<std::size_t(char* buffer, std::size_t size)>& readChunk,
                          const std::function<std::uintmax_t()>& sizeNow) {
  if (fileSize > sizeLimit) throw FileTooLarge(path, fileSize);
  std::string bytes;
  // The check above keeps this reservation within sizeLimit, so a huge reported size is never
  // reserved.
  bytes.reserve(static_cast<std::size_t>(fileSize));
  char buffer[65536];
  for (;;) {
    const std::size_t got = readChunk(buffer, sizeof buffer);
    if (got == 0) return bytes;
    bytes.append(buffer, got);
    // A file that grows while it is read is held to the same limit.
    if (bytes.size() > sizeLimit) throw FileTooLarge(path, std::max<std::uintmax_t>(sizeNow(), bytes.size()));
  }
}

}  // namespace quillora
