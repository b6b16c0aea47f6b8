// A chapter of 20,000 characters through the window, against the loopback
// fake of the service answering with lame's replies: its subtitles read back
// by python3-srt and its exported audio by mpg123. Each piece's first cue
// stands where the decoder finds that piece's audio begin.
#include <QtTest>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "tests/support/process/RunProgram.h"
#include "tests/support/sound/LameReply.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/LimitedMemo.h"

namespace quillora {

using namespace testing;

namespace {

namespace fs = std::filesystem;

// Chinese sentences and English ones, their pieces cut at sentence ends.
std::u16string Chapter() {
  std::u16string text;
  while (text.size() < 20000) {
    text += u"第一章的内容在这里继续，声音会一段一段地合成，然后连成一个文件。去年增长了18.4%。\r\n";
    text += u"The pieces are cut at punctuation, each one a request of its own. ";
  }
  text.resize(20000);
  return text;
}

std::u16string WithoutSpaces(std::u16string text) {
  std::erase_if(text, [](char16_t unit) { return unit == u' ' || unit == u'\n' || unit == u'\r'; });
  return text;
}

struct ReadCue {
  long long start;  // ms
  std::u16string text;
};

// The cues as python3-srt reads them (Debian's own Python, which it is
// installed for); srt.parse fails on what is no SubRip.
std::vector<ReadCue> ReadSrt(const fs::path& srt, const fs::path& folder) {
  const char* reader = R"(
import datetime, srt, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    for cue in srt.parse(f.read(), ignore_errors=False):
        print(cue.start // datetime.timedelta(milliseconds=1), cue.content.replace("\r\n", " ").replace("\n", " "))
)";
  const fs::path output = folder / "cues.txt";
  if (!RunProgram({"/usr/bin/python3", "-c", reader, srt.string()}, output)) return {};
  std::vector<ReadCue> cues;
  std::istringstream lines(ReadWholeFile(output));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find(' ');
    cues.push_back({std::stoll(line.substr(0, space)), FromUtf8(line.substr(space + 1))});
  }
  return cues;
}

// Where each tone begins in the audio as mpg123 decodes it, in ms: the first
// loud sample after 100 ms of quiet.
std::vector<double> ToneStarts(const fs::path& mp3, const fs::path& folder, int rate) {
  const fs::path raw = folder / "decoded.raw";
  if (!RunProgram({"mpg123", "--quiet", "--mono", "--outfile", raw.string(), mp3.string()})) return {};
  const std::string pcm = ReadWholeFile(raw);
  std::vector<double> starts;
  long long lastLoud = -rate;
  for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const auto sample =
        static_cast<std::int16_t>(static_cast<unsigned char>(pcm[i]) | static_cast<unsigned char>(pcm[i + 1]) << 8);
    if (std::abs(sample) < 2000) continue;
    const auto at = static_cast<long long>(i / 2);
    if (at - lastLoud > rate / 10) starts.push_back(1000.0 * static_cast<double>(at) / rate);
    lastLoud = at;
  }
  return starts;
}

}  // namespace

class SubtitlesWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void EachPiecesFirstCueIsWhereItsAudioBegins() {
    FakeWorld world;
    const fs::path folder(world.folder.path().toStdU16String());
    const fs::path scratch = folder / "replies";
    fs::create_directory(scratch);
    // Tones of several lengths, each then silent a while, at both kinds of
    // bitrate, in turn.
    const std::vector<std::string> variants{LameReply(scratch, "a", 3000, 440, {kLameSpeechRate, false}, 5000),
                                            LameReply(scratch, "b", 4000, 550, {kLameSpeechRate, true}, 9000),
                                            LameReply(scratch, "c", 2500, 660, {kLameSpeechRate, false}, 7100),
                                            LameReply(scratch, "d", 3500, 330, {kLameSpeechRate, true}, 4400)};
    std::vector<wire::ReplyScript> replies;
    for (std::size_t i = 0; i < 1000; ++i) replies.push_back({HttpReply("200 OK", "audio/mp3", variants[i % 4])});
    wire::ServiceSettings settings;
    settings.speechServiceLimits = true;
    wire::FakeService service(settings, std::move(replies));
    world.endpointOfSynthesis = service.Address();
    world.tls = service.Trust();

    TForm1 form(world.MakeServices());
    form.show();
    Control<QLineEdit>(form, "Edit_Token")->setText(QStringLiteral("tok"));
    Control<LimitedMemo>(form, "Memo_text")->SetContentText(Chapter());
    Click(form, "Button2");
    QTRY_VERIFY_WITH_TIMEOUT(Control(form, "Button2")->isEnabled(), 120000);
    QVERIFY2(world.prompts->messages.isEmpty(), qPrintable(world.prompts->messages.join(" | ")));

    const fs::path mp3 = folder / "chapter.mp3";
    const fs::path srt = folder / "chapter.srt";
    world.prompts->fileAnswers = {QString::fromStdU16String(mp3.u16string()),
                                  QString::fromStdU16String(srt.u16string())};
    Click(form, "Button9");
    Click(form, "Button12");
    QCOMPARE(world.prompts->messages, (QStringList{QStringLiteral("保存成功"), QStringLiteral("保存成功")}));

    const std::vector<std::u16string> pieces = service.ReadTexts();
    const std::vector<ReadCue> cues = ReadSrt(srt, folder);
    const std::vector<double> tones = ToneStarts(mp3, folder, kLameSpeechRate);
    QVERIFY2(pieces.size() > 50, qPrintable(QString::number(pieces.size())));
    QCOMPARE(tones.size(), pieces.size());
    // Each piece's cues hold its text: the first cue of the next follows.
    // The decoder finds the first tone behind lame's and its own delays,
    // which every piece has alike.
    const double delay = tones.front();
    double worst = 0;
    std::size_t cue = 0;
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
      QVERIFY2(cue < cues.size(), "a piece without cues");
      const double off = std::abs(static_cast<double>(cues[cue].start) - (tones[piece] - delay));
      worst = std::max(worst, off);
      QVERIFY2(off <= 40, qPrintable(QStringLiteral("piece %1 is %2 ms off").arg(piece + 1).arg(off)));
      const std::u16string text = WithoutSpaces(pieces[piece]);
      std::u16string held;
      while (held.size() < text.size() && cue < cues.size()) held += WithoutSpaces(cues[cue++].text);
      QVERIFY2(held == text, qPrintable(QStringLiteral("the cues of piece %1").arg(piece + 1)));
    }
    QCOMPARE(cue, cues.size());
    qInfo("%zu pieces, %zu cues; a piece's first cue at most %.1f ms from where its tone is decoded", pieces.size(),
          cues.size(), worst);
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::SubtitlesWindowTest)
#include "SubtitlesWindowTest.moc"
