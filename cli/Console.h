// What quillora-say takes from the console it runs in: its arguments, its
// standard streams, whether a person watches standard error, and Ctrl-C, which
// ends the process at once, the outputs being written removed first.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::console {

// Sets the console up: Ctrl-C's handler installed; on Windows UTF-8 out and
// the standard streams binary.
void Prepare();

// The arguments as UTF-8 (on Windows from the wide command line, so that any
// file name survives).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Blanks the value of `option` ("--token T" or "--token=T") in the process's
// own argument list, once the arguments are read: on Linux any user can read a
// process's command line, and a token is a secret.
void HideOptionValue(int argc, char** argv, std::string_view option);

bool StandardErrorIsTerminal();

void WriteStandardOutput(std::string_view utf8);
void WriteStandardError(std::string_view utf8);

// The temporaries being written: Ctrl-C removes those in their slots before
// the process ends. A slot is filled once its file is made (under a name no
// other file had) and emptied once it has its final name or is gone.
inline constexpr std::size_t kTemporarySlots = 2;
void HoldTemporary(std::size_t slot, const std::filesystem::path& path);
void ReleaseTemporary(std::size_t slot);

}  // namespace quillora::console
