#pragma once

#include "ui/Services.h"

namespace quillora {

// The services of the real program: the build settings, the program folder,
// the real boxes, dialogs, clock and player.
Services ProductionServices();

}  // namespace quillora
