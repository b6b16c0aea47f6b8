#include "ui/StatusPanel.h"

#include <QPainter>
#include <QStyle>

namespace quillora {

StatusPanel::StatusPanel(QWidget* parent) : QWidget(parent) {}

void StatusPanel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  // What a label would tell a screen reader.
  setAccessibleName(text_);
  update();
}

QSize StatusPanel::sizeHint() const { return {0, fontMetrics().height()}; }

QSize StatusPanel::minimumSizeHint() const { return sizeHint(); }

void StatusPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(),
                        isEnabled(), text_, foregroundRole());
}

}  // namespace quillora
