// The one QApplication of a window benchmark, on the offscreen platform unless
// the environment names another.
#pragma once

#include <QApplication>

namespace quillora::bench {

QApplication& OffscreenApplication();

}  // namespace quillora::bench
