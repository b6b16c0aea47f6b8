#include "app/Application.h"

#include "ui/Prompts.h"
#include "ui/StandardError.h"

namespace quillora {

Application::Application(int& argc, char** argv, std::shared_ptr<Prompts> prompts)
    : QApplication(argc, argv), prompts_(std::move(prompts)) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowStandardError(*prompts_, activeWindow());
    return true;
  }
}

}  // namespace quillora
