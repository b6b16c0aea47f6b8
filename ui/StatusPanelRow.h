// The status bar's panels side by side, as a classic status bar places them.
#pragma once

#include <QObject>
#include <vector>

class QStatusBar;

namespace quillora {

class StatusPanel;

// Places its panels from the bar's left edge with no gap between them, each
// in its width; the last runs to the bar's right edge, under the size grip,
// whatever its width. The bar's own layout would put margins and spacing
// around each widget it holds, so the panels are not given to it.
class StatusPanelRow : public QObject {
  Q_OBJECT

 public:
  // Makes one panel per width, named "StatusPanel<index>".
  StatusPanelRow(QStatusBar* bar, const std::vector<int>& widths);

  StatusPanel* Panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();

  QStatusBar* bar_;
  std::vector<StatusPanel*> panels_;
  std::vector<int> widths_;
};

}  // namespace quillora
