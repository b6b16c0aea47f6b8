// The temporary files of atomic saves: a save writes its bytes to one beside
// the target, then renames it over the target.
#pragma once

#include <filesystem>

namespace quillora {

// A fresh name beside the target: "." + its name + "." + a random number + ".tmp".
std::filesystem::path NewTemporaryPath(const std::filesystem::path& target);

// A save killed before its rename leaves its temporary file behind; the next
// save of the same target clears such leftovers, so they do not pile up. Those
// of other targets are left alone.
void RemoveLeftoverTemporaries(const std::filesystem::path& target);

}  // namespace quillora
