// Small helpers shared by the window tests.
#pragma once

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <string>

#include "tests/support/wire/FakeService.h"
#include "ui/StatusPanel.h"
#include "ui/Unit1.h"

namespace quillora::testing {

inline QString Panel(const TForm1& form, int index) {
  return form.findChild<StatusPanel*>(QStringLiteral("StatusPanel%1").arg(index))->Text();
}

// Selects every page in turn, as a user clicking through the tabs would, and
// goes back to the page that was shown: the settings page is built when first
// shown.
inline void OpenEveryPage(const TForm1& form) {
  auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  const int shown = pages->currentIndex();
  for (int index = 0; index < pages->count(); ++index) pages->setCurrentIndex(index);
  pages->setCurrentIndex(shown);
}

template <class Widget = QWidget>
Widget* Control(const TForm1& form, const char* name) {
  auto* widget = form.findChild<Widget*>(QLatin1String(name));
  if (widget == nullptr) {
    OpenEveryPage(form);
    widget = form.findChild<Widget*>(QLatin1String(name));
  }
  if (widget == nullptr) qFatal("no control named %s", name);
  return widget;
}

inline void Click(const TForm1& form, const char* button) { Control<QPushButton>(form, button)->click(); }

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// A fake endpoint that answers every request with the given reply.
inline std::unique_ptr<wire::FakeService> Serve(const std::string& reply) {
  return std::make_unique<wire::FakeService>(wire::ServiceSettings{}, wire::ReplyScript{reply});
}

inline std::string HttpReply(const std::string& status, const std::string& contentType, const std::string& body) {
  std::string reply = "HTTP/1.1 " + status + "\r\n";
  if (!contentType.empty()) reply += "Content-Type: " + contentType + "\r\n";
  return reply + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace quillora::testing
