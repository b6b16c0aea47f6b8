#include "platform/files/SaveTemporaries.h"

#include <random>
#include <string>
#include <system_error>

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

}  // namespace

fs::path NewTemporaryPath(const fs::path& target) {
  std::random_device entropy;
  fs::path name = TemporaryStem(target);
  name += std::to_string(entropy()) + ".tmp";
  return target.parent_path() / name;
}

void RemoveLeftoverTemporaries(const fs::path& target) {
  const fs::path::string_type stem = TemporaryStem(target);
  const fs::path::string_type suffix = fs::path(".tmp").native();
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const fs::path::string_type name = entry->path().filename().native();
    std::error_code ignored;
    if (name.size() > stem.size() + suffix.size() && name.starts_with(stem) && name.ends_with(suffix) &&
        !entry->is_directory(ignored)) {
      fs::remove(entry->path(), ignored);
    }
  }
}

}  // namespace quillora
