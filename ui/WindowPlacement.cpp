#include "ui/WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace quillora {

namespace {

QMargins FrameMargins(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  // move() places the frame's top left corner.
  window.move(CentredFramePosition(screen->availableGeometry(), window.size(), FrameMargins(window)));
}

// Centres the window once more when its frame's margins change after it is
// shown, until it is first activated: by then the window manager has framed
// it, and later changes (a move to a screen of other dots per inch) leave the
// window where the user put it.
class CentreWhenFramed : public QObject {
 public:
  explicit CentreWhenFramed(QWidget& window) : QObject(&window), window_(window), frame_(FrameMargins(window)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched != &window_ || (type != QEvent::Move && type != QEvent::Resize && type != QEvent::WindowActivate)) {
      return QObject::eventFilter(watched, event);
    }
    const bool framed = FrameMargins(window_) != frame_;
    if (framed) CentreOnScreen(window_);
    if (framed || type == QEvent::WindowActivate) {
      window_.removeEventFilter(this);
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget& window_;
  QMargins frame_;
};

}  // namespace

QPoint CentredFramePosition(const QRect& available, const QSize& clientSize, const QMargins& frame) {
  const QSize frameSize = clientSize.grownBy(frame);
  return available.topLeft() +
         QPoint((available.width() - frameSize.width()) / 2, (available.height() - frameSize.height()) / 2);
}

void ShowCentredOnScreen(QWidget& window) {
  // Made now, so that a platform that knows the frame before showing (Windows)
  // tells its margins.
  window.winId();
  CentreOnScreen(window);
  new CentreWhenFramed(window);
  window.show();
}

}  // namespace quillora
