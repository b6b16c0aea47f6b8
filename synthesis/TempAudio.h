// The temporary audio files: one per synthesis, deleted when the window closes.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillora {

// Exactly kRandomNameLength ASCII letters followed by ".mp3" in lower case.
bool IsTempAudioName(std::u16string_view fileName);

// folder / (name + ".mp3").
std::filesystem::path TempAudioPath(const std::filesystem::path& folder, std::u16string_view name);

// Deletes the temporary audio files directly in the folder. Folders (also
// through a symbolic link), files of other names and read-only files stay;
// a file that cannot be deleted stays too. Reports nothing: a folder that
// cannot be listed is left alone.
void DeleteTempAudio(const std::filesystem::path& folder);

}  // namespace quillora
