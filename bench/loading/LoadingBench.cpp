// Loading files: a 10 MB text file read, decoded, given CR LF breaks and placed
// into the window's text box (counters' handler included), against
// QPlainTextEdit::setPlainText of the same text already decoded, for each
// encoding the box reads. Each is followed by the event processing that shows it.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/support/EndOfRun.h"
#include "bench/support/OffscreenApplication.h"
#include "bench/support/RatioReport.h"
#include "bench/support/SampleText.h"
#include "tests/support/window/FakeServices.h"
#include "ui/LimitedMemo.h"
#include "ui/textinput/TextFileLoading.h"
#include "ui/Unit1.h"

namespace quillora::bench {

namespace {

constexpr std::size_t kFileBytes = std::size_t{10} << 20;

std::string Convert(const std::u16string& text, const char* encoding) {
  const iconv_t converter = iconv_open(encoding, "UTF-16LE");
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string bytes(text.size() * 4, '\0');
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  std::size_t inLeft = text.size() * 2;
  char* out = bytes.data();
  std::size_t outLeft = bytes.size();
  const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv");
  bytes.resize(bytes.size() - outLeft);
  return bytes;
}

struct Encoding {
  const char* name;
  const char* iconvName;
  std::string mark;
};

const Encoding kEncodings[] = {
    {"utf8-bom", "UTF-8", "\xEF\xBB\xBF"},
    {"utf16le-bom", "UTF-16LE", "\xFF\xFE"},
    {"gb18030", "GB18030", ""},
};

// A file of the encoding about kFileBytes long, and its text as the box holds it.
struct SampleFile {
  std::string path;
  QString decoded;
};

SampleFile MakeFile(const QTemporaryDir& folder, const Encoding& encoding) {
  // Scaled from a sample so that the file comes out at about the size wanted.
  const std::u16string sample = MixedText(std::size_t{1} << 16);
  const double bytesPerUnit = static_cast<double>(Convert(sample, encoding.iconvName).size()) / sample.size();
  const std::u16string text = MixedText(static_cast<std::size_t>(kFileBytes / bytesPerUnit));
  SampleFile file{folder.filePath(QString::fromLatin1(encoding.name)).toStdString(), QString::fromStdU16String(text)};
  std::ofstream(file.path, std::ios::binary) << encoding.mark << Convert(text, encoding.iconvName);
  return file;
}

struct Fixture {
  Fixture() : form(world.MakeServices()) {
    form.show();
    memo = form.findChild<LimitedMemo*>(QStringLiteral("Memo_text"));
    bare.setFont(memo->font());
    bare.resize(memo->size());
    bare.setLineWrapMode(memo->lineWrapMode());
    bare.show();
    for (const Encoding& encoding : kEncodings) files.push_back(MakeFile(folder, encoding));
    QApplication::processEvents();
  }
  QTemporaryDir folder;
  testing::FakeWorld world;
  TForm1 form;
  LimitedMemo* memo = nullptr;
  QPlainTextEdit bare;
  std::vector<SampleFile> files;
};

Fixture& Shared() {
  OffscreenApplication();
  return SharedUntilEndOfRun<Fixture>();
}

void LoadIntoTextBox(benchmark::State& state, std::size_t file) {
  Fixture& fixture = Shared();
  for (auto _ : state) {
    fixture.memo->SetContentText(LoadTextFile(fixture.files[file].path));
    QApplication::processEvents();
  }
}

void SetPlainText(benchmark::State& state, std::size_t file) {
  Fixture& fixture = Shared();
  for (auto _ : state) {
    fixture.bare.setPlainText(fixture.files[file].decoded);
    QApplication::processEvents();
  }
}

const bool kRegistered = [] {
  for (std::size_t file = 0; file < std::size(kEncodings); ++file) {
    const std::string name = kEncodings[file].name;
    benchmark::RegisterBenchmark(("LoadIntoTextBox/" + name).c_str(), LoadIntoTextBox, file)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("SetPlainText/" + name).c_str(), SetPlainText, file)->Unit(benchmark::kMillisecond);
    RegisterRatio("LoadIntoTextBox/" + name, "SetPlainText/" + name, 1.3);
  }
  return true;
}();

}  // namespace

}  // namespace quillora::bench
