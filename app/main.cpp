// Start-up and shutdown of Quillora.
#include <optional>

#include "app/Application.h"
#include "app/ProductionServices.h"
#include "app/QtTranslation.h"
#include "app/Startup.h"
#include "app/WindowIcon.h"
#include "platform/error/UserFacingError.h"
#include "platform/instance/SingleInstance.h"
#include "ui/Prompts.h"
#include "ui/StandardError.h"
#include "ui/Titles.h"
#include "ui/Unit1.h"
#include "ui/WindowPlacement.h"

int main(int, char** argv) {
  using namespace quillora;

  // A second copy ends at once and silently; the running one is not disturbed.
  // A claim that cannot be made is told once a box can be shown.
  std::optional<UserFacingError> claimFailure;
  try {
    if (ClaimSingleInstance(kApplicationTitle.toStdU16String()) == InstanceClaim::AlreadyRunning) return 0;
  } catch (const UserFacingError& error) {
    claimFailure = error;
  }

  // The program reads no command line: Qt sees the program name alone.
  int argc = 1;
  char* arguments[] = {argv[0], nullptr};
  const auto prompts = std::make_shared<QtPrompts>();
  Application application(argc, arguments, prompts);
  application.setApplicationName(QStringLiteral("Quillora"));
  application.setDesktopFileName(QStringLiteral("quillora"));
  application.setWindowIcon(LoadWindowIcon());
  // Before any box: Qt's own texts in Chinese, as the window's are.
  const std::unique_ptr<QTranslator> qtTexts = InstallQtTranslation(QtTranslationFolder());

  // Without the claim, or without its own folder, the program cannot run: the
  // box says why, and the program ends.
  Services services;
  try {
    if (claimFailure) throw *claimFailure;
    services = ProductionServices(prompts);
  } catch (...) {
    ShowStandardError(*prompts, nullptr);
    return 1;
  }

  const std::unique_ptr<TForm1> Form1 =
      CreateMainWindow(application, QStringLiteral("TabletDark"), std::move(services));
  ShowCentredOnScreen(*Form1);
  application.exec();
  return 0;
}
