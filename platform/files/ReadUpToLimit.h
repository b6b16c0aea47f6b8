// The reading loop of ReadWholeFile, the same on every system: only how a
// chunk is read and how large the file is now differ. A text read from a
// stream is held to a file's limit by it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace quillora {

// Reads chunks until `readChunk` returns 0, the file having been `fileSize`
// bytes when opened. `readChunk` fills the buffer and returns how many bytes
// it put there, throwing on a failure; `sizeNow` gives the file's size at that
// moment, 0 when it cannot. Throws FileTooLarge as soon as the file, when
// opened or while it grows, holds more than `sizeLimit` bytes.
std::string ReadUpToLimit(const std::filesystem::path& path, std::uintmax_t fileSize, std::uintmax_t sizeLimit,
                          const std::function<std::size_t(char* buffer, std::size_t size)>& readChunk,
                          const std::function<std::uintmax_t()>& sizeNow);

}  // namespace quillora
