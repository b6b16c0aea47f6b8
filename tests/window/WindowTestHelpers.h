// Small helpers shared by the window tests.
#pragma once

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <string>

#include "tests/wire/FakeService.h"
#include "ui/StatusPanel.h"
#include "ui/Unit1.h"

namespace quillora::testing {

// Finds the child StatusPanel named by index, so index 2 finds "StatusPanel2", and returns its
// text.
inline QString Panel(const TForm1& form, int index) {
  return form.findChild<StatusPanel*>(QStringLiteral("StatusPanel%1").arg(index))->text();
}

template <class Widget = QWidget>
Widget* Control(const TForm1& form, const char* name) {
  // Looks the child up by object name; Q_ASSERT checks only in debug builds that it exists.
  auto* widget = form.findChild<Widget*>(QLatin1String(name));
  Q_ASSERT(widget != nullptr);
  return widget;
}

inline void Click(const TForm1& form, const char* button) { Control<QPushButton>(form, button)->click(); }

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, the same as an empty file.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // WriteOnly truncates an existing file; when the open fails, nothing is written and no error is
  // reported.
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// A fake endpoint that answers every request with the given reply.
inline std::unique_ptr<wire::FakeService> Serve(const std::string& reply) {
  return std::make_unique<wire::FakeService>(wire::ServiceSettings{}, wire::ReplyScript{reply});
}

inline std::string HttpReply(const std::string& status, const std::string& contentType, const std::string& body) {
  std::string reply = "HTTP/1.1 " + status + "\r\n";
  if (!contentType.empty()) reply += "Content-Type: " + contentType + "\r\n";
  // For example, HttpReply("200 OK", "", "hi") gives "HTTP/1.1 200 OK\r\nContent-Length:
  // 2\r\n\r\nhi", with no Content-Type line because the content type is empty.
  return reply + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace quillora::testing
