// The temporary files of atomic saves: a save writes its bytes to one beside
// the target, then renames it over the target.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace quillora {

// A fresh name beside the target: "." + its name + "." + a random number + ".tmp".
std::filesystem::path NewTemporaryPath(const std::filesystem::path& target);

// The name a temporary takes once its bytes are whole and on disk: ".saved" in
// place of ".tmp". Windows can fail to put it in place after the target has
// left its name; the bytes are then kept under this name, told from the
// leftovers of a killed save, which may be half written.
std::filesystem::path WholeTemporaryPath(const std::filesystem::path& temporary);

// The newest whole temporary of the target, if any.
std::optional<std::filesystem::path> NewestWholeTemporary(const std::filesystem::path& target);

// A half-written temporary last written this long ago is no live save's: a
// save writes its few bytes and renames them at once. A younger one may be
// another process's save under way (the window's 获取Token beside
// quillora-say runs), whose rename would fail without it.
inline constexpr std::chrono::minutes kLeftoverAge{1};

// A save killed before its rename leaves its temporary file behind; saves of
// the same target clear such leftovers once they are kLeftoverAge old, so they
// do not pile up. A whole one goes only while the target is there: without the
// target it may be the only copy of the file. Those of other targets are left
// alone.
void RemoveLeftoverTemporaries(const std::filesystem::path& target);

}  // namespace quillora
