#include "app/ProductionServices.h"

#include <QDesktopServices>

#include "BuildSettings.h"
#include "app/openssl/OpenSslOnDemand.h"
#include "platform/files/ProgramFolder.h"
#include "platform/protect/UserKeyFile.h"

namespace quillora {

Services ProductionServices() {
  Services services;
  services.programFolder = ProgramFolder();
  services.supportContact = QString::fromUtf16(build::kSupportContact);
  services.updatePage = QString::fromUtf16(build::kUpdatePage);
  services.makerWeb = QString::fromUtf16(build::kMakerWeb);
  services.synthesisEndpoint = {build::kSynthesisHost, build::kSynthesisPort};
  services.oauthEndpoint = {build::kOAuthHost, build::kOAuthPort};
  // The token request waits 15 s to connect and 15 s for each piece of the
  // reply; the synthesis request, which sets none of its own, gets the same.
  services.synthesisTimeouts = {};
  services.tokenTimeouts = {};
  UseOpenSslModule(services, OpenSslModulePath(services.programFolder), UserKeyFile());
  services.prompts = std::make_shared<QtPrompts>();
  services.openAddress = [](const QUrl& address) { QDesktopServices::openUrl(address); };
  return services;
}

}  // namespace quillora
