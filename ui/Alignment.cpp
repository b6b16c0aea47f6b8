#include "ui/Alignment.h"

#include <QEvent>
#include <QGroupBox>
#include <QMargins>
#include <QObject>
#include <QWidget>

namespace quillora {

namespace {

// A group box keeps a frame and room for its caption line around its client area.
QMargins ClientMargins(const QWidget* parent) {
  if (qobject_cast<const QGroupBox*>(parent) != nullptr) return {2, 15, 2, 2};
  return {};
}

QString AlignmentOf(const QWidget* widget) { return widget->property("align").toString(); }

void LayOutAlignedChildren(QWidget* parent) {
  QRect free = parent->rect().marginsRemoved(ClientMargins(parent));
  QWidget* client = nullptr;
  for (QObject* object : parent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child == nullptr || child->isWindow()) continue;
    const QString align = AlignmentOf(child);
    if (align == QLatin1String("top")) {
      child->setGeometry(free.left(), free.top(), free.width(), child->height());
      free.setTop(free.top() + child->height());
    } else if (align == QLatin1String("bottom")) {
      child->setGeometry(free.left(), free.bottom() + 1 - child->height(), free.width(), child->height());
      free.setBottom(free.bottom() - child->height());
    } else if (align == QLatin1String("client")) {
      client = child;
    }
  }
  if (client != nullptr) client->setGeometry(free);
}

class AlignmentFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) LayOutAlignedChildren(static_cast<QWidget*>(watched));
    return false;
  }
};

bool HasAlignedChild(const QWidget* parent) {
  for (const QObject* object : parent->children()) {
    const auto* child = qobject_cast<const QWidget*>(object);
    if (child != nullptr && !AlignmentOf(child).isEmpty()) return true;
  }
  return false;
}

}  // namespace

void ApplyAlignment(QWidget* root) {
  auto* filter = new AlignmentFilter(root);
  QList<QWidget*> parents = root->findChildren<QWidget*>();
  parents.prepend(root);
  for (QWidget* parent : parents) {
    if (!HasAlignedChild(parent)) continue;
    parent->installEventFilter(filter);
    LayOutAlignedChildren(parent);
  }
}

}  // namespace quillora
