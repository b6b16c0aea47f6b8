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

// Waits for a list's popup to be shown first, and claims its Esc then: asked
// for earlier, the list would make and style its popup at once, long before
// anyone opens it. The popup is the list's one child window; by its first
// showing it is whole, its own watcher on the view installed before ours.
class EscapeClaimOnFirstOpen : public QObject {
 public:
  explicit EscapeClaimOnFirstOpen(QComboBox* list) : QObject(list), list_(list) { list->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_ && event->type() == QEvent::ChildAdded) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType()) child->installEventFilter(this);
    } else if (watched != list_ && event->type() == QEvent::Show && static_cast<QWidget*>(watched)->isWindow()) {
      QAbstractItemView* view = list_->view();
      new EscapeClaim(view);
      for (QObject* watching : {watched, static_cast<QObject*>(view), static_cast<QObject*>(list_)}) {
        watching->removeEventFilter(this);
      }
    }
    return false;
  }

 private:
  QComboBox* list_;
};

}  // namespace

void KeepEscapeInOpenLists(QWidget* root) {
  for (QComboBox* list : root->findChildren<QComboBox*>()) new EscapeClaimOnFirstOpen(list);
}

}  // namespace quillora
