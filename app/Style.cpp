#include "app/Style.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QStyleFactory>

namespace quillora {

namespace {

QPalette DarkPalette() {
  QPalette palette;
  const QColor window(0x2b, 0x2d, 0x31), base(0x1e, 0x1f, 0x22), text(0xe6, 0xe6, 0xe6), accent(0x2f, 0x80, 0xed);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(0x3a, 0x3d, 0x44));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::ToolTipBase, base);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::PlaceholderText, QColor(0x7a, 0x7e, 0x86));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7a, 0x7e, 0x86));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x7a, 0x7e, 0x86));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7a, 0x7e, 0x86));
  return palette;
}

}  // namespace

std::optional<QString> FindStyle(const QString& name) {
  QDirIterator styles(QStringLiteral(":/styles"), {QStringLiteral("*.qss")}, QDir::Files);
  while (styles.hasNext()) {
    const QString path = styles.next();
    if (QFileInfo(path).completeBaseName().compare(name, Qt::CaseInsensitive) == 0) return path;
  }
  return std::nullopt;
}

bool ApplyStyle(QApplication& application, const QString& name) {
  const std::optional<QString> path = FindStyle(name);
  if (!path) return false;
  QFile sheet(*path);
  if (!sheet.open(QIODevice::ReadOnly)) return false;
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  application.setPalette(DarkPalette());
  application.setStyleSheet(QString::fromUtf8(sheet.readAll()));
  return true;
}

}  // namespace quillora
