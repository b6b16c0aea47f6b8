// Start-up and shutdown of Quillora.
#include <QMessageBox>

#include "app/Application.h"
#include "app/ProductionServices.h"
#include "app/Style.h"
#include "app/WindowIcon.h"
#include "platform/instance/SingleInstance.h"
#include "ui/Titles.h"
#include "ui/Unit1.h"
#include "ui/WindowPlacement.h"

int main(int, char** argv) {
  using namespace quillora;

  // A second copy ends at once and silently; the running one is not disturbed.
  if (ClaimSingleInstance(kApplicationTitle.toStdU16String()) != InstanceClaim::First) return 0;

  // The program reads no command line: Qt sees the program name alone.
  int argc = 1;
  char* arguments[] = {argv[0], nullptr};
  Services services = ProductionServices();
  Application application(argc, arguments, services.prompts);
  application.setApplicationName(QStringLiteral("Quillora"));
  application.setDesktopFileName(QStringLiteral("quillora"));
  application.setWindowIcon(LoadWindowIcon());

  const QString styleName = QStringLiteral("TabletDark");
  if (!ApplyStyle(application, styleName)) {
    QMessageBox::critical(nullptr, QStringLiteral("Error"), QStringLiteral("Style '%1' not found").arg(styleName),
                          QMessageBox::Close);
  }

  TForm1 Form1(std::move(services));
  ShowCentredOnScreen(Form1);
  application.exec();
  return 0;
}
