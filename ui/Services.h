// What the window needs from the world, handed in whole: production values from
// the build settings, or fakes in tests.
#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/clock/Clock.h"
#include "platform/http/Sender.h"
#include "platform/protect/TextProtector.h"
#include "ui/MediaPlayerWidget.h"
#include "ui/Prompts.h"

namespace quillora {

struct Services {
  std::filesystem::path programFolder;  // with a trailing separator
  QString supportContact;
  QString updatePage;
  QString makerWeb;

  http::Route synthesisRoute;
  http::Route tokenRoute;
  // Sends each request on a client of its own.
  http::Sender send;

  const Clock* clock = &SystemClock();
  std::shared_ptr<const TextProtector> protector;
  std::shared_ptr<Prompts> prompts;
  // Opens an address in the user's default browser; the outcome is not examined.
  std::function<void(const QUrl&)> openAddress;
  // Makes the player behind MediaPlayer1.
  MediaPlayerWidget::BackendFactory makePlayer;
};

}  // namespace quillora
