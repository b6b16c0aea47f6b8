#include "app/ProductionServices.h"

#include <QDesktopServices>

#include "BuildSettings.h"
#include "platform/files/ProgramFolder.h"

namespace quillora {

Services ProductionServices() {
  Services services;
  services.programFolder = ProgramFolder();
  services.supportContact = QString::fromUtf16(build::kSupportContact);
  services.updatePage = QString::fromUtf16(build::kUpdatePage);
  services.makerWeb = QString::fromUtf16(build::kMakerWeb);
  services.prompts = std::make_shared<QtPrompts>();
  services.openAddress = [](const QUrl& address) { QDesktopServices::openUrl(address); };
  return services;
}

}  // namespace quillora
