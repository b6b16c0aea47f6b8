// The icon of the program's windows, from the program's resources.
#pragma once

#include <QIcon>

namespace quillora {

QIcon LoadWindowIcon();

}  // namespace quillora
