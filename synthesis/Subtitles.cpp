#include "synthesis/Subtitles.h"

#include <algorithm>
#include <cstdio>

#include "platform/codepage/Utf.h"
#include "synthesis/Mp3Join.h"
#include "synthesis/TextPauses.h"

namespace quillora {

namespace {

using std::chrono::milliseconds;

// A line holds at most 20 Chinese characters or 42 others. In these units a
// wide character takes kWideWidth, any other kNarrowWidth, so that a line of
// both keeps to the same room.
constexpr int kWideWidth = 21;
constexpr int kNarrowWidth = 10;
constexpr int kLineRoom = 420;
constexpr std::size_t kCueLines = 2;

char32_t CodePointAt(std::u16string_view text, std::size_t at, std::size_t units) {
  if (units == 1) return text[at];
  return 0x10000 + ((char32_t{text[at]} - 0xD800) << 10) + (char32_t{text[at + 1]} - 0xDC00);
}

bool InRange(char32_t code, char32_t first, char32_t last) { return code >= first && code <= last; }

// Shown two columns wide: CJK characters and their punctuation, kana,
// hangul, fullwidth forms.
bool IsWide(char32_t code) {
  return InRange(code, 0x1100, 0x115F) || InRange(code, 0x2E80, 0xA4CF) || InRange(code, 0xAC00, 0xD7A3) ||
         InRange(code, 0xF900, 0xFAFF) || InRange(code, 0xFE30, 0xFE4F) || InRange(code, 0xFF00, 0xFF60) ||
         InRange(code, 0xFFE0, 0xFFE6) || InRange(code, 0x20000, 0x3FFFD);
}

// Letters, digits and Chinese characters take time to speak; punctuation,
// symbols and spaces take none of their own.
bool IsSpoken(char32_t code) {
  if (code < 0x80) {
    return InRange(code, u'0', u'9') || InRange(code, u'A', u'Z') || InRange(code, u'a', u'z');
  }
  if (code < 0x100) return code >= 0xC0 && code != 0xD7 && code != 0xF7;
  return !(InRange(code, 0x2000, 0x2BFF) || InRange(code, 0x3000, 0x303F) || InRange(code, 0xD800, 0xDFFF) ||
           InRange(code, 0xFE10, 0xFE1F) || InRange(code, 0xFE30, 0xFE6F) || InRange(code, 0xFF00, 0xFF0F) ||
           InRange(code, 0xFF1A, 0xFF20) || InRange(code, 0xFF3B, 0xFF40) || InRange(code, 0xFF5B, 0xFF65) ||
           InRange(code, 0xFFE0, 0xFFEF));
}

// A stretch of the piece's text, [begin, end).
struct Span {
  std::size_t begin = 0, end = 0;
};

Span Trimmed(std::u16string_view text, Span span) {
  span.begin = SkipBlanks(text.substr(0, span.end), span.begin);
  while (span.end > span.begin && IsBlank(text[span.end - 1])) --span.end;
  return span;
}

// Whole sentences, their closing marks and any marks right after them ("?!",
// "……") with them, the blanks between them in none.
std::vector<Span> SentencesOf(std::u16string_view text) {
  std::vector<Span> sentences;
  std::size_t begin = SkipBlanks(text, 0);
  for (std::size_t at = begin; at < text.size(); ++at) {
    if (PauseAt(text, at) != Pause::kSentence) continue;
    std::size_t end = at + 1;
    while (end < text.size() && (IsClosing(text[end]) || PauseAt(text, end) != Pause::kNone)) ++end;
    sentences.push_back(Trimmed(text, {begin, end}));
    begin = SkipBlanks(text, end);
    at = begin - 1;
  }
  if (begin < text.size()) sentences.push_back(Trimmed(text, {begin, text.size()}));
  return sentences;
}

// The sentence in lines that fit, each as long as fits and cut after its last
// clause mark (with its closing marks), else at its last space, else between
// two characters; the spaces at a cut are in no line.
std::vector<Span> LinesOf(std::u16string_view text, Span sentence) {
  std::vector<Span> lines;
  std::size_t begin = sentence.begin;
  while (begin < sentence.end) {
    std::size_t at = begin, afterClause = 0, atSpace = 0;
    int width = 0;
    bool fits = true;
    while (at < sentence.end) {
      const std::size_t units = CharacterUnits(text, at);
      const int characterWidth = IsWide(CodePointAt(text, at, units)) ? kWideWidth : kNarrowWidth;
      if (width + characterWidth > kLineRoom) {
        fits = false;
        break;
      }
      width += characterWidth;
      if (text[at] == u' ') atSpace = at;
      const bool closesTheClause = IsClosing(text[at]) && afterClause == at && at > begin;
      if (PauseAt(text, at) == Pause::kClause || closesTheClause) afterClause = at + units;
      at += units;
    }
    std::size_t cut = at;
    if (!fits) cut = afterClause > begin ? afterClause : atSpace > begin ? atSpace : at;
    lines.push_back(Trimmed(text, {begin, cut}));
    begin = SkipBlanks(text, cut);
  }
  return lines;
}

// A cue's text and its share of its piece's time.
struct CueText {
  std::u16string text;
  std::uint64_t weight = 0;
};

std::uint64_t SpokenCount(std::u16string_view text) {
  std::uint64_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t units = CharacterUnits(text, at);
    count += IsSpoken(CodePointAt(text, at, units));
    at += units;
  }
  return count;
}

std::vector<CueText> CueTextsOf(std::u16string_view text) {
  std::vector<CueText> cues;
  for (const Span sentence : SentencesOf(text)) {
    const std::vector<Span> lines = LinesOf(text, sentence);
    for (std::size_t first = 0; first < lines.size(); first += kCueLines) {
      CueText cue;
      for (std::size_t line = first; line < std::min(lines.size(), first + kCueLines); ++line) {
        if (line > first) cue.text += u'\n';
        cue.text += text.substr(lines[line].begin, lines[line].end - lines[line].begin);
      }
      // A cue of marks alone (a "……" of its own) still shows for a while.
      cue.weight = std::max<std::uint64_t>(1, SpokenCount(cue.text));
      cues.push_back(std::move(cue));
    }
  }
  return cues;
}

// Rounded to the nearest millisecond; a piece's start is then within half a
// millisecond of its first sample.
milliseconds TimeOf(std::uint64_t samples, int sampleRate) {
  if (sampleRate <= 0) return milliseconds{0};
  const auto rate = static_cast<std::uint64_t>(sampleRate);
  return milliseconds{static_cast<milliseconds::rep>((samples * 1000 + rate / 2) / rate)};
}

// HH:MM:SS,mmm, hours beyond 99 as they come.
std::string SrtTime(milliseconds time) {
  const long long ms = time.count();
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60,
                ms % 1000);
  return text;
}

// [mm:ss.xx] from hundredths of a second, minutes beyond 99 as they come.
std::string LrcTime(long long hundredths) {
  char text[48];
  std::snprintf(text, sizeof text, "[%02lld:%02lld.%02lld]", hundredths / 6000, hundredths / 100 % 60,
                hundredths % 100);
  return text;
}

}  // namespace

std::vector<Cue> CuesOf(std::span<const TimedPiece> pieces, int sampleRate) {
  std::vector<Cue> cues;
  std::uint64_t pieceStart = 0;
  for (const TimedPiece& piece : pieces) {
    const std::vector<CueText> texts = CueTextsOf(piece.text);
    std::uint64_t total = 0;
    for (const CueText& text : texts) total += text.weight;
    std::uint64_t before = 0;
    for (const CueText& text : texts) {
      cues.push_back({text.text, TimeOf(pieceStart + piece.samples * before / total, sampleRate), {}});
      before += text.weight;
    }
    pieceStart += piece.samples;
  }
  // Each cue shows until the next begins, which is never at the same
  // millisecond, not even in a piece too short for its cues.
  for (std::size_t i = 1; i < cues.size(); ++i) {
    cues[i].start = std::max(cues[i].start, cues[i - 1].start + milliseconds{1});
  }
  for (std::size_t i = 0; i < cues.size(); ++i) {
    cues[i].end = i + 1 < cues.size() ? cues[i + 1].start
                                      : std::max(TimeOf(pieceStart, sampleRate), cues[i].start + milliseconds{1});
  }
  return cues;
}

std::string SrtOf(std::span<const Cue> cues) {
  std::string srt = "\xEF\xBB\xBF";
  std::size_t number = 0;
  for (const Cue& cue : cues) {
    std::string text = ToUtf8(cue.text);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
      text.insert(at, 1, '\r');
    }
    srt += std::to_string(++number) + "\r\n" + SrtTime(cue.start) + " --> " + SrtTime(cue.end) + "\r\n" + text +
           "\r\n\r\n";
  }
  return srt;
}

std::string LrcOf(std::span<const Cue> cues) {
  // A line of its own for each time: a cue's lines joined by a space, and a
  // last time line, empty, where the last cue ends. A time of a hundredth
  // already taken moves on by one, so that no two lines share a time.
  std::string lrc;
  long long last = -1;
  const auto line = [&](milliseconds time, std::u16string_view text) {
    last = std::max<long long>(time.count() / 10, last + 1);
    lrc += LrcTime(last) + ToUtf8(text) + "\r\n";
  };
  for (const Cue& cue : cues) {
    std::u16string text = cue.text;
    std::replace(text.begin(), text.end(), u'\n', u' ');
    line(cue.start, text);
  }
  if (!cues.empty()) line(cues.back().end, u"");
  return lrc;
}

std::optional<TimedReply> TimeOneReply(std::u16string text, std::string_view audio) {
  Mp3Join join;
  const JoinStep step = join.Append(audio);
  const auto* joined = std::get_if<JoinedPiece>(&step);
  if (joined == nullptr) return std::nullopt;
  return TimedReply{{std::move(text), std::uint64_t{joined->frames} * joined->samplesPerFrame}, joined->sampleRate};
}

}  // namespace quillora
