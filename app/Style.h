// The visual style "TabletDark": a style sheet over Fusion with a dark palette,
// found among the program's resources by name without regard to case.
#pragma once

#include <QString>
#include <optional>

class QApplication;

namespace quillora {

// The resource path of the named style, if the program carries it.
std::optional<QString> FindStyle(const QString& name);

// Applies the named style; false when there is no style of that name.
bool ApplyStyle(QApplication& application, const QString& name);

}  // namespace quillora
