// The player (GStreamer, or MCI on Windows) lives in a module of its own beside the
// executable: the program loads it when the first player is made, so a start
// does not pay for the media libraries.
#pragma once

#include <QString>
#include <variant>

#include "ui/MediaPlayerWidget.h"

namespace quillora {

// The module's one entry: a player whose Qt objects are children of the owner.
using MakeMediaPlayer = AudioPlayer* (*)(QObject* owner);

// The entry of the module at that path (without suffix), or why the module
// cannot be had: missing, not loadable, or without the entry. A loaded module
// stays loaded for the rest of the run, as the players' code lives there.
std::variant<MakeMediaPlayer, QString> LoadMediaModule(const QString& path);

// The media module in the executable's own folder, on Linux and Windows alike.
QString MediaModulePath();

// Players from the module at that path, loaded with the first. When it cannot
// be loaded, each player fails to open or play with the reason, as a player
// fails on a file it cannot play.
MediaPlayerWidget::BackendFactory MediaModulePlayers(const QString& path);

}  // namespace quillora
