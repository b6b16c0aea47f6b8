// Names of the temporary audio files.
#pragma once

#include <string>

namespace quillora {

// Thirty letters drawn uniformly from A-Z and a-z by a generator reseeded from
// the performance counter at every call. Existing files are not consulted.
std::u16string MakeRandomName();

}  // namespace quillora
