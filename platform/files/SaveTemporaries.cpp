/*
 * Names, finds and clears the temporary files of atomic saves. A temporary of "a.txt" is ".a.txt."
 * plus a random number plus ".tmp" while half written, ".saved" once whole. Temporaries lists
 * those in the target's folder by stem and suffix; NewestWholeTemporary and
 * RemoveLeftoverTemporaries both work from that list.
 */
#include "platform/files/SaveTemporaries.h"

#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace quillora {

namespace {

namespace fs = std::filesystem;

// Compared in the system's own name form: a name that is no valid text in it
// is skipped, never a failure.
fs::path::string_type TemporaryStem(const fs::path& target) {
  fs::path stem(".");
  stem += target.filename();
  stem += ".";
  return stem.native();
}

const fs::path::string_type& HalfSuffix() {
  static const fs::path::string_type suffix = fs::path(".tmp").native();
  return suffix;
}

const fs::path::string_type& WholeSuffix() {
  static const fs::path::string_type suffix = fs::path(".saved").native();
  return suffix;
}

// The temporaries of the target whose names end in the suffix; a folder of
// such a name is none.
std::vector<fs::directory_entry> Temporaries(const fs::path& target, const fs::path::string_type& suffix) {
  const fs::path::string_type stem = TemporaryStem(target);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::vector<fs::directory_entry> found;
  std::error_code error;
  // Listing stops at the first error and returns what was found so far; a folder that cannot be
  // opened gives an empty list.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const fs::path::string_type name = entry->path().filename().native();
    std::error_code ignored;
    // The length test requires at least one character between stem and suffix, so a name that is
    // just stem plus suffix never matches.
    if (name.size() > stem.size() + suffix.size() && name.starts_with(stem) && name.ends_with(suffix) &&
        !entry->is_directory(ignored)) {
      found.push_back(*entry);
    }
  }
  return found;
}

}  // namespace

fs::path NewTemporaryPath(const fs::path& target) {
  std::random_device entropy;
  fs::path name = TemporaryStem(target);
  name += std::to_string(entropy()) + ".tmp";
  return target.parent_path() / name;
}

fs::path WholeTemporaryPath(const fs::path& temporary) {
  fs::path whole = temporary;
  // Only the last extension is swapped: ".a.txt.123.tmp" becomes ".a.txt.123.saved".
  return whole.replace_extension(".saved");
}

std::optional<fs::path> NewestWholeTemporary(const fs::path& target) {
  std::optional<fs::path> newest;
  fs::file_time_type newestTime;
  for (const fs::directory_entry& entry : Temporaries(target, WholeSuffix())) {
    std::error_code error;
    const fs::file_time_type time = entry.last_write_time(error);
    if (!error && (!newest || time > newestTime)) {
      newest = entry.path();
      newestTime = time;
    }
  }
  return newest;
}

void RemoveLeftoverTemporaries(const fs::path& target) {
  std::error_code ignored;
  // With kLeftoverAge at one minute, a half temporary last written 90 seconds ago is removed and
  // one written 30 seconds ago is kept.
  const fs::file_time_type writtenBefore = fs::file_time_type::clock::now() - kLeftoverAge;
  for (const fs::directory_entry& half : Temporaries(target, HalfSuffix())) {
    std::error_code error;
    const fs::file_time_type written = half.last_write_time(error);
    if (!error && written < writtenBefore) fs::remove(half.path(), ignored);
  }
  if (fs::is_regular_file(target, ignored)) {
    for (const fs::directory_entry& whole : Temporaries(target, WholeSuffix())) fs::remove(whole.path(), ignored);
  }
}

}  // namespace quillora
