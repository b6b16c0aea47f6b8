// The protector of the programs' stored secrets, for the user running them.
#pragma once

#include <memory>

#include "platform/protect/TextProtector.h"

namespace quillora {

// The user's protector over the user's key; without a key location (an
// account with no home folder) one that passes plain values and fails, saying
// why, wherever the key is needed, so that the program still runs.
std::shared_ptr<const TextProtector> ProgramProtector();

}  // namespace quillora
