#include "app/ProductionServices.h"

#include <QDesktopServices>

#include "BuildSettings.h"
#include "app/MediaModule.h"
#include "platform/files/ProgramFolder.h"
#include "platform/error/UserFacingError.h"
#include "platform/http/HttpClient.h"
#include "platform/protect/UnavailableProtector.h"
#include "platform/protect/UserKeyFile.h"
#include "platform/protect/UserTextProtector.h"

namespace quillora {

namespace {

// Without a key location (an account with no home folder) the program still
// runs; only what needs the key fails, saying why.
std::shared_ptr<const TextProtector> UserProtector() {
  try {
    return std::make_shared<UserTextProtector>(UserKeyFile());
  } catch (const UserFacingError& error) {
    return std::make_shared<UnavailableProtector>(error.message());
  }
}

}  // namespace

Services ProductionServices(std::shared_ptr<Prompts> prompts) {
  Services services;
  services.programFolder = ProgramFolder();
  services.supportContact = QString::fromUtf16(build::kSupportContact);
  services.updatePage = QString::fromUtf16(build::kUpdatePage);
  services.makerWeb = QString::fromUtf16(build::kMakerWeb);
  // Both requests take http::Timeouts' defaults: a connect time-out, one for
  // each wait for the reply, and a deadline over the whole request.
  const http::TlsSettings trust{build::kTrustedCaFile};
  services.synthesisRoute = {{build::kSynthesisHost, build::kSynthesisPort}, trust, {}};
  services.tokenRoute = {{build::kOAuthHost, build::kOAuthPort}, trust, {}};
  services.send = &http::Send;
  services.protector = UserProtector();
  services.prompts = std::move(prompts);
  services.openAddress = [](const QUrl& address) { QDesktopServices::openUrl(address); };
  services.makePlayer = MediaModulePlayers(MediaModulePath());
  return services;
}

}  // namespace quillora
