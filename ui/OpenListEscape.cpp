#include "ui/OpenListEscape.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace quillora {

namespace {

// Watches a list's view, which has the keys while the list is open. It runs
// before the list's own watcher, which closes the list and leaves the offer
// unclaimed.
class EscapeClaim : public QObject {
 public:
  explicit EscapeClaim(QAbstractItemView* view) : QObject(view), view_(view) { view->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_ && event->type() == QEvent::ShortcutOverride && view_->isVisible() &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
      event->accept();
    }
    return false;
  }

 private:
  QAbstractItemView* view_;
};

}  // namespace

void KeepEscapeInOpenLists(QWidget* root) {
  for (QComboBox* list : root->findChildren<QComboBox*>()) new EscapeClaim(list->view());
}

}  // namespace quillora
