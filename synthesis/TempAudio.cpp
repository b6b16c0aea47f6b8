#include "synthesis/TempAudio.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/FileIo.h"
#include "platform/text/Ascii.h"
#include "synthesis/RandomName.h"

namespace quillora {

namespace {

constexpr std::u16string_view kExtension = u".mp3";

bool HasTempAudioName(const std::filesystem::path& file) {
  try {
    return IsTempAudioName(file.filename().u16string());
  } catch (const std::exception&) {
    return false;  // a name the program cannot read as text is none of its own
  }
}

}  // namespace

bool IsTempAudioName(std::u16string_view fileName) {
  return fileName.size() == kRandomNameLength + kExtension.size() &&
         std::all_of(fileName.begin(), fileName.begin() + kRandomNameLength, IsAsciiLetter<char16_t>) &&
         fileName.substr(kRandomNameLength) == kExtension;
}

std::filesystem::path TempAudioPath(const std::filesystem::path& folder, std::u16string_view name) {
  return folder / (std::u16string(name) + std::u16string(kExtension));
}

void DeleteTempAudio(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> doomed;
  // Listed in full before anything is deleted, so the deletions cannot
  // disturb the listing.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::error_code ignored;
    if (entry->is_directory(ignored) || !HasTempAudioName(entry->path()) || IsReadOnly(entry->path())) continue;
    doomed.push_back(entry->path());
  }
  for (const auto& file : doomed) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
}

}  // namespace quillora
