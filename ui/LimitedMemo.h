// The text box of the text to speak: a plain-text edit whose content, as the
// program sees it, has CR LF line breaks, and which limits what the user enters.
// Like the platform's multi-line edit it keeps Esc for itself, so the window's
// cancel shortcut does not fire while the focus is in the box.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ui/textinput/MemoCapacity.h"
#include "ui/textinput/TextCounts.h"

namespace quillora {

class LimitedMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  // What the user may type, paste, drop or enter through an input method, in
  // UTF-16 units of the content with each line break counting as two. Text the
  // program places is not bound by it.
  static constexpr int kUserLimit = 1000;

  // The most the program places. The counts after a key recount only the
  // paragraphs it changed.
  static constexpr std::size_t kCapacity = kMemoCapacity;

  explicit LimitedMemo(QWidget* parent = nullptr);

  // The content with each line break as CR LF.
  std::u16string ContentText() const;

  // Replaces the whole content with program text (CR LF breaks, shown as lines),
  // beyond the user limit. Throws UserFacingError "Text exceeds memo capacity",
  // the content unchanged, for text longer than kCapacity.
  void SetContentText(std::u16string_view crlfText);

  // The counters' counts of the content. Kept per paragraph as the document
  // changes, so a key costs the recount of the paragraphs it touched, not of
  // the whole content; a document set in place of the box's own is counted
  // whole on the first call after.
  TextCounts ContentCounts() const;

  // Inserts user text at the cursor, over the selection, cut to what fits.
  void PasteLimited(std::u16string_view text);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Content units left for user text that replaces the cursor's selection and
  // `replaced` more units next to it.
  qsizetype RoomForInput(qsizetype replaced = 0) const;
  void InsertFitted(QStringView text);

  void CountWholeDocument() const;
  void RecountBlocks(int position, int added) const;

  // The document whose blocks carry their counts, the sums of those counts
  // (shared with the blocks, which may outlive the box), and the watch on its
  // changes. Set on first use and again when the document is replaced.
  mutable QPointer<QTextDocument> countedDocument_;
  mutable std::shared_ptr<TextCounts> totals_;
  mutable QMetaObject::Connection countedChanges_;
};

}  // namespace quillora
