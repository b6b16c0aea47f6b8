// The start-up steps between the application object and the message loop, in
// their order, so that a test can run them as the program does.
#pragma once

#include <QString>
#include <memory>

#include "ui/Services.h"

class QApplication;

namespace quillora {

class TForm1;

// Applies the named style, or shows the box "Style '<name>' not found" before
// the title is set and goes on in the default look; then builds the main
// window, whose creation sequence runs in that style.
std::unique_ptr<TForm1> CreateMainWindow(QApplication& application, const QString& styleName, Services services);

}  // namespace quillora
