// The application object: an error that escapes an event handler is shown in
// the standard error box, and the loop goes on.
#pragma once

#include <QApplication>
#include <memory>

namespace quillora {

class Prompts;

class Application : public QApplication {
 public:
  Application(int& argc, char** argv, std::shared_ptr<Prompts> prompts);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  std::shared_ptr<Prompts> prompts_;
};

}  // namespace quillora
