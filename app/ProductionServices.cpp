#include "app/ProductionServices.h"

#include <QDesktopServices>

#include "BuildSettings.h"
#include "app/MediaModule.h"
#include "platform/files/ProgramFolder.h"
#include "platform/http/BuiltInRoutes.h"
#include "platform/http/HttpClient.h"
#include "platform/protect/ProgramProtector.h"

namespace quillora {

Services ProductionServices(std::shared_ptr<Prompts> prompts) {
  Services services;
  services.programFolder = ProgramFolder();
  services.supportContact = QString::fromUtf16(build::kSupportContact);
  services.updatePage = QString::fromUtf16(build::kUpdatePage);
  services.makerWeb = QString::fromUtf16(build::kMakerWeb);
  const http::ServiceRoutes routes = http::BuiltInRoutes();
  services.synthesisRoute = routes.synthesis;
  services.tokenRoute = routes.token;
  services.send = &http::Send;
  services.protector = ProgramProtector();
  services.prompts = std::move(prompts);
  services.openAddress = [](const QUrl& address) { QDesktopServices::openUrl(address); };
  services.makePlayer = MediaModulePlayers(MediaModulePath());
  return services;
}

}  // namespace quillora
