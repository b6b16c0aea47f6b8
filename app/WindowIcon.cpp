#include "app/WindowIcon.h"

#include <QImageReader>
#include <QPixmap>

namespace quillora {

QIcon LoadWindowIcon() {
  // The format is known, so no image plugin is loaded to guess it: guessing
  // loads every plugin (and libjpeg) at start. 64 pixels serve every window
  // frame; the installed 256-pixel icon is for the desktop.
  QImageReader reader(QStringLiteral(":/icons/quillora-64.png"), "png");
  reader.setAutoDetectImageFormat(false);
  return QIcon(QPixmap::fromImage(reader.read()));
}

}  // namespace quillora
