#include "app/Startup.h"

#include "app/Style.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

namespace quillora {

std::unique_ptr<TForm1> CreateMainWindow(QApplication& application, const QString& styleName, Services services) {
  if (!ApplyStyle(application, styleName)) {
    services.prompts->ShowErrorBeforeTitle(QStringLiteral("Style '%1' not found").arg(styleName));
  }
  return std::make_unique<TForm1>(std::move(services));
}

}  // namespace quillora
