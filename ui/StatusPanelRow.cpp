#include "ui/StatusPanelRow.h"

#include <QEvent>
#include <QStatusBar>
#include <algorithm>

#include "ui/StatusPanel.h"

namespace quillora {

StatusPanelRow::StatusPanelRow(QStatusBar* bar, const std::vector<int>& widths)
    : QObject(bar), bar_(bar), widths_(widths) {
  for (std::size_t index = 0; index < widths.size(); ++index) {
    auto* panel = new StatusPanel(bar);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(index));
    // Set, not inherited: under a style sheet a control does not take its
    // parent's font.
    panel->setFont(bar->font());
    // Below the size grip, which the last panel runs under.
    panel->lower();
    panels_.push_back(panel);
  }
  bar->installEventFilter(this);
  Place();
}

bool StatusPanelRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bar_ && event->type() == QEvent::Resize) Place();
  return QObject::eventFilter(watched, event);
}

void StatusPanelRow::Place() {
  int left = 0;
  for (std::size_t index = 0; index < panels_.size(); ++index) {
    const bool last = index + 1 == panels_.size();
    const int width = last ? std::max(0, bar_->width() - left) : widths_[index];
    panels_[index]->setGeometry(left, 0, width, bar_->height());
    left += width;
  }
}

}  // namespace quillora
