#pragma once

#include <QString>

namespace quillora {

// The application title: caption of every box, stem of the window caption, name of the single-instance claim.
inline const QString kApplicationTitle = QStringLiteral("文本语音合成系统");

}  // namespace quillora
