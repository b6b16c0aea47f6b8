#include "ui/StatusPanel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace quillora {

StatusPanel::StatusPanel(QWidget* parent) : QWidget(parent) {
  // The text keeps clear of the panel's edges, as a status bar panel's does.
  setContentsMargins(3, 0, 3, 0);
}

void StatusPanel::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  // What a label would tell a screen reader.
  setAccessibleName(text_);
  update();
}

void StatusPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The style sheet's frame of a panel, if it gives one.
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(),
                        isEnabled(), text_, foregroundRole());
}

}  // namespace quillora
