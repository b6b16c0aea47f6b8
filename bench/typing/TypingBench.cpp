// Typing in a large text: one character inserted into the text box of the
// window, holding 1 Mi units of mixed text placed as a loaded file is, with the
// counters' handler running, against the same insertion into a bare
// QPlainTextEdit of the same size and font; and the counting pass against a
// plain loop over the same units.
//
// The text is beyond the user limit, where the box refuses a typed key. What a
// key would do once let through is what the text control does with it, and
// what the box itself does for text it lets in: insert at the cursor. Each
// insertion is followed by the event processing that paints it; the time is
// the CPU time of the thread that does all of it.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/EndOfRun.h"
#include "bench/support/OffscreenApplication.h"
#include "bench/support/RatioReport.h"
#include "bench/support/SampleText.h"
#include "tests/support/window/FakeServices.h"
#include "ui/LimitedMemo.h"
#include "ui/textinput/TextCounts.h"
#include "ui/Unit1.h"

namespace quillora::bench {

namespace {

constexpr std::size_t kTextUnits = std::size_t{1} << 20;

const std::u16string& Content() {
  static const std::u16string text = MixedText(kTextUnits);
  return text;
}

QString ContentAsQString() { return QString::fromStdU16String(Content()); }

void PutCursorInTheMiddle(QPlainTextEdit& edit) {
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(edit.document()->characterCount() / 2);
  edit.setTextCursor(cursor);
}

// The window with its text box holding the text; built once for all runs.
struct WindowWithText {
  WindowWithText() : form(world.MakeServices()) {
    form.show();
    memo = form.findChild<LimitedMemo*>(QStringLiteral("Memo_text"));
    memo->SetContentText(Content());
    PutCursorInTheMiddle(*memo);
    memo->setFocus();
    QApplication::processEvents();
  }
  testing::FakeWorld world;
  TForm1 form;
  LimitedMemo* memo = nullptr;
};

WindowWithText& Window() {
  OffscreenApplication();
  return SharedUntilEndOfRun<WindowWithText>();
}

// A plain-text edit as the text box is laid out, with no handler and no limit.
struct BareEdit {
  BareEdit() {
    const LimitedMemo& memo = *Window().memo;
    edit.setFont(memo.font());
    edit.resize(memo.size());
    edit.setLineWrapMode(memo.lineWrapMode());
    edit.setPlainText(ContentAsQString());
    PutCursorInTheMiddle(edit);
    edit.show();
    edit.setFocus();
    QApplication::processEvents();
  }
  QPlainTextEdit edit;
};

QPlainTextEdit& Bare() {
  Window();  // the application and the box it copies, first
  return SharedUntilEndOfRun<BareEdit>().edit;
}

// One character typed at the cursor and shown, timed; then taken back, untimed,
// so that every run types into the same text (a paragraph that grew with each
// run would cost more with each, and the cheaper edit runs more often).
void TypeOne(benchmark::State& state, QPlainTextEdit& edit) {
  QTextCursor cursor = edit.textCursor();
  cursor.insertText(QStringLiteral("字"));
  edit.setTextCursor(cursor);
  QApplication::processEvents();
  state.PauseTiming();
  cursor.deletePreviousChar();
  edit.setTextCursor(cursor);
  QApplication::processEvents();
  state.ResumeTiming();
}

void TypeIntoTextBox(benchmark::State& state) {
  LimitedMemo& memo = *Window().memo;
  for (auto _ : state) TypeOne(state, memo);
}
BENCHMARK(TypeIntoTextBox)->Unit(benchmark::kMicrosecond);

void TypeIntoBareEdit(benchmark::State& state) {
  QPlainTextEdit& edit = Bare();
  for (auto _ : state) TypeOne(state, edit);
}
BENCHMARK(TypeIntoBareEdit)->Unit(benchmark::kMicrosecond);

void ContentCounts(benchmark::State& state) {
  const LimitedMemo& memo = *Window().memo;
  for (auto _ : state) benchmark::DoNotOptimize(memo.ContentCounts());
}
BENCHMARK(ContentCounts)->Unit(benchmark::kMicrosecond);

void CountCharactersOfBuffer(benchmark::State& state) {
  const std::u16string& text = Content();
  for (auto _ : state) benchmark::DoNotOptimize(CountCharacters(text));
}
BENCHMARK(CountCharactersOfBuffer)->Unit(benchmark::kMicrosecond);

// The count written as anyone would write it first.
void PlainCountLoop(benchmark::State& state) {
  const std::u16string& text = Content();
  for (auto _ : state) {
    std::size_t letters = 0, chinese = 0;
    for (const char16_t unit : text) {
      if (unit >= 0x7F) {
        ++chinese;
      } else if (unit > 0x20) {
        ++letters;
      }
    }
    benchmark::DoNotOptimize(letters);
    benchmark::DoNotOptimize(chinese);
  }
}
BENCHMARK(PlainCountLoop)->Unit(benchmark::kMicrosecond);

const bool kRatios = RegisterRatio("TypeIntoTextBox", "TypeIntoBareEdit", 1.5) &&
                     RegisterRatio("ContentCounts", "PlainCountLoop", 1.1) &&
                     RegisterRatio("CountCharactersOfBuffer", "PlainCountLoop", 1.1);

}  // namespace

}  // namespace quillora::bench
