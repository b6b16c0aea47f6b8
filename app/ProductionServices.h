#pragma once

#include "ui/Services.h"

namespace quillora {

// The services of the real program: the build settings, the program folder,
// the given boxes and dialogs, the real clock and player. Throws
// UserFacingError when the program's folder cannot be found.
Services ProductionServices(std::shared_ptr<Prompts> prompts);

}  // namespace quillora
