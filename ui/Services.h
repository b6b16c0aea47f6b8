// What the window needs from the world, handed in whole: production values from
// the build settings, or fakes in tests.
#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/clock/Clock.h"
#include "platform/http/HttpClient.h"
#include "platform/protect/TextProtector.h"
#include "synthesis/AudioPlayer.h"
#include "ui/Prompts.h"

namespace quillora {

struct Services {
  std::filesystem::path programFolder;  // with a trailing separator
  QString supportContact;
  QString updatePage;
  QString makerWeb;

  http::Endpoint synthesisEndpoint;
  http::Endpoint oauthEndpoint;
  http::TlsSettings tls;
  // Sends one request on a client of its own (http::Client::Send). The program
  // reaches the client through the module that holds its OpenSSL code.
  std::function<http::Outcome(const http::Endpoint&, const http::TlsSettings&, const http::Timeouts&,
                              std::size_t maxBody, std::string_view request)>
      sendRequest;
  http::Timeouts synthesisTimeouts;
  http::Timeouts tokenTimeouts;

  const Clock* clock = &SystemClock();
  std::shared_ptr<const TextProtector> protector;
  std::shared_ptr<Prompts> prompts;
  // Opens an address in the user's default browser; the outcome is not examined.
  std::function<void(const QUrl&)> openAddress;
  // Makes the player behind MediaPlayer1 when it is first needed.
  std::function<std::unique_ptr<AudioPlayer>()> makePlayer;
};

}  // namespace quillora
