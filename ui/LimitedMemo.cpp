#include "ui/LimitedMemo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "platform/error/UserFacingError.h"

namespace quillora {

namespace {

// The characters QTextCursor::insertText turns into a block break.
bool BreaksBlock(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// The length of the longest start of the text that takes at most `room` units
// of content: a line break takes two, and neither a CR LF pair nor a
// surrogate pair is cut in half.
qsizetype FittingPrefix(QStringView text, qsizetype room) {
  qsizetype used = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    const QChar c = text[end];
    const bool pair = end + 1 < text.size() && ((c == u'\r' && text[end + 1] == u'\n') ||
                                                (c.isHighSurrogate() && text[end + 1].isLowSurrogate()));
    const qsizetype units = pair ? 2 : 1;
    const qsizetype cost = pair || BreaksBlock(c) ? 2 : 1;
    if (used + cost > room) break;
    used += cost;
    end += units;
  }
  return end;
}

// Content units of the document: each block break is one unit there and two
// (CR LF) in the content. Both counts are kept by the document, so this is cheap.
qsizetype ContentLength(const QTextDocument& document) {
  return document.characterCount() - 1 + document.blockCount() - 1;
}

qsizetype SelectionLength(const QTextCursor& cursor) {
  const QTextDocument& document = *cursor.document();
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  return end - start + document.findBlock(end).blockNumber() - document.findBlock(start).blockNumber();
}

// Whether the text control types the key's text into the box, by its rule:
// Ctrl and Ctrl+Shift combinations are shortcuts, format characters always type.
bool TypesText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  if (first.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
  return first.isPrint() || first.category() == QChar::Other_PrivateUse || first.isHighSurrogate() || first == u'\t';
}

std::u16string_view Units(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// A block's counts, held by the block: added to the totals when made, taken
// out when they are replaced or the block is deleted, however the document
// deletes it (blocks merged, cleared, or the document destroyed), since not
// every deletion is reported as a change.
class BlockCounts : public QTextBlockUserData {
 public:
  BlockCounts(std::shared_ptr<TextCounts> totals, TextCounts own) : totals_(std::move(totals)), own_(own) {
    totals_->letters += own_.letters;
    totals_->chinese += own_.chinese;
  }
  ~BlockCounts() override {
    totals_->letters -= own_.letters;
    totals_->chinese -= own_.chinese;
  }
  Q_DISABLE_COPY_MOVE(BlockCounts)

 private:
  std::shared_ptr<TextCounts> totals_;
  TextCounts own_;
};

}  // namespace

LimitedMemo::LimitedMemo(QWidget* parent) : QPlainTextEdit(parent) {}

std::u16string LimitedMemo::ContentText() const {
  // Block breaks are paragraph separators in the document's text.
  const QString raw = document()->toRawText();
  const std::u16string_view units = Units(raw);
  std::u16string content;
  content.reserve(units.size() + static_cast<std::size_t>(document()->blockCount() - 1));
  std::size_t start = 0;
  for (std::size_t stop; (stop = units.find(QChar::ParagraphSeparator, start)) != units.npos; start = stop + 1) {
    content.append(units.substr(start, stop - start)).append(u"\r\n");
  }
  content.append(units.substr(start));
  return content;
}

TextCounts LimitedMemo::ContentCounts() const {
  if (countedDocument_ != document()) CountWholeDocument();
  return *totals_;
}

void LimitedMemo::CountWholeDocument() const {
  QObject::disconnect(countedChanges_);
  QTextDocument* document = this->document();
  countedDocument_ = document;
  // New totals: the blocks of a document counted before keep theirs, and
  // take their counts out of those when they go.
  totals_ = std::make_shared<TextCounts>(TextCounts{0, 0});
  countedChanges_ = connect(document, &QTextDocument::contentsChange, this,
                            [this](int position, int, int added) { RecountBlocks(position, added); });
  RecountBlocks(0, document->characterCount());
}

// A change rewrites the blocks from the one at its start to the one at its
// end; the blocks it removed have taken their counts out already. A block's
// text leaves out its break, as the counts leave out the content's CR LF.
void LimitedMemo::RecountBlocks(int position, int added) const {
  const QTextDocument& document = *countedDocument_;
  const QTextBlock first = document.findBlock(position);
  QTextBlock last = document.findBlock(position + added);
  if (!last.isValid()) last = document.lastBlock();  // nothing past the end
  // All of the text (a file loaded, the box cleared) is taken in one copy, its
  // blocks separated by paragraph separators: a copy of each block's own text
  // would cost more than its counting.
  const bool whole = first == document.firstBlock() && last == document.lastBlock();
  const QString wholeText = whole ? document.toRawText() : QString();
  std::u16string_view rest = Units(wholeText);
  for (QTextBlock block = first;; block = block.next()) {
    QString ownText;
    std::u16string_view text;
    if (whole) {
      text = rest.substr(0, std::min(rest.size(), static_cast<std::size_t>(block.length() - 1)));
      rest.remove_prefix(std::min(rest.size(), text.size() + 1));
    } else {
      ownText = block.text();
      text = Units(ownText);
    }
    // Setting the block's data deletes its old counts.
    block.setUserData(new BlockCounts(totals_, CountCharacters(text)));
    if (block == last) break;
  }
}

void LimitedMemo::SetContentText(std::u16string_view crlfText) {
  if (crlfText.size() > kCapacity) throw UserFacingError(kMemoCapacityMessage);
  setPlainText(QString::fromUtf16(crlfText.data(), static_cast<qsizetype>(crlfText.size())));
}

void LimitedMemo::PasteLimited(std::u16string_view text) {
  InsertFitted(QStringView(text.data(), static_cast<qsizetype>(text.size())));
}

bool LimitedMemo::event(QEvent* event) {
  // Like the platform's multi-line edit, the box keeps Esc for itself: claiming
  // the shortcut override stops the window's cancel shortcut while the focus is here.
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    event->accept();
    return true;
  }
  return QPlainTextEdit::event(event);
}

void LimitedMemo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();  // used here: it does nothing and goes no further
    return;
  }
  if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
    if (RoomForInput() < 2) {
      event->accept();
      return;
    }
    // Shift+Enter would insert a soft line separator, which has no CR LF form:
    // every break the user types is a plain one.
    QKeyEvent plain(event->type(), Qt::Key_Return, Qt::NoModifier, event->text(), event->isAutoRepeat());
    QPlainTextEdit::keyPressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    return;
  }
  const QString text = event->text();
  const qsizetype fitting = TypesText(*event) ? FittingPrefix(text, RoomForInput()) : text.size();
  if (fitting == text.size()) {
    QPlainTextEdit::keyPressEvent(event);
  } else if (fitting == 0) {
    event->accept();  // typing stops at the limit
  } else {
    QKeyEvent cut(event->type(), event->key(), event->modifiers(), text.first(fitting), event->isAutoRepeat());
    QPlainTextEdit::keyPressEvent(&cut);
    event->setAccepted(cut.isAccepted());
  }
}

void LimitedMemo::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  const qsizetype fitting = FittingPrefix(commit, RoomForInput(std::max(event->replacementLength(), 0)));
  if (fitting == commit.size()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent cut(event->preeditString(), event->attributes());
  cut.setCommitString(commit.first(fitting), event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&cut);
  event->setAccepted(cut.isAccepted());
}

// The one way in for the clipboard (keys, context menu, middle click) and for
// drag and drop.
void LimitedMemo::insertFromMimeData(const QMimeData* source) {
  if (source->hasText()) InsertFitted(source->text());
}

qsizetype LimitedMemo::RoomForInput(qsizetype replaced) const {
  const qsizetype kept = ContentLength(*document()) - SelectionLength(textCursor()) - replaced;
  return std::max<qsizetype>(kUserLimit - kept, 0);
}

void LimitedMemo::InsertFitted(QStringView text) {
  if (isReadOnly()) return;
  const QStringView fitted = text.first(FittingPrefix(text, RoomForInput()));
  if (fitted.isEmpty()) return;
  QTextCursor cursor = textCursor();
  cursor.insertText(fitted.toString());
  setTextCursor(cursor);
}

}  // namespace quillora
