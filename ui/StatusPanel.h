// One panel of the status bar: a line of text in the width the bar gives it.
#pragma once

#include <QString>
#include <QWidget>

namespace quillora {

// Unlike a label, the panel's size never depends on its text, so a new text
// repaints the panel alone (the counters change on every key typed); its place
// is StatusPanelRow's.
class StatusPanel : public QWidget {
  Q_OBJECT

 public:
  explicit StatusPanel(QWidget* parent = nullptr);

  const QString& Text() const { return text_; }
  void SetText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace quillora
