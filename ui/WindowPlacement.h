// Where the main window first opens: centred on the screen, frame included.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace quillora {

// The top left corner of the frame that centres a window of the given client
// size and frame margins in the available area.
QPoint CentredFramePosition(const QRect& available, const QSize& clientSize, const QMargins& frame);

// Shows the window centred on its screen with its frame counted. The platform
// knows a frame's margins only once the window manager has framed the window,
// so the window is centred again when they first become known. The show state
// is the one the starting shell asks for: on Windows the first show of a
// program takes it from the start-up information; elsewhere there is none.
void ShowCentredOnScreen(QWidget& window);

}  // namespace quillora
