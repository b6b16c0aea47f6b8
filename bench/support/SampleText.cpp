/*
 * Builds the same mixed text every run from a fixed-seed generator, and finds, by shrinking one
 * unit at a time, the longest such text that fits in one synthesis request.
 */
#include "bench/support/SampleText.h"

#include <array>
#include <random>
#include <string_view>

namespace quillora::bench {

std::u16string MixedText(std::size_t units) {
  static constexpr std::array<std::u16string_view, 12> kWords = {
      u"语音合成", u"文本", u"百度云", u"服务",           u"朗读速度", u"音量",
      u"，",       u"。",   u"Hello",  u"text-to-speech", u"MP3 2018", u"(v1.01)"};
  std::mt19937 random(20180207);
  std::u16string text;
  text.reserve(units + 100);
  while (text.size() < units) {
    // Each line grows to at least its drawn length, 20 to 79 units, before its CR LF; the last
    // word may overshoot it.
    const std::size_t line = 20 + random() % 60;
    const std::size_t start = text.size();
    while (text.size() - start < line) {
      text.append(kWords[random() % kWords.size()]);
      if (random() % 3 == 0) text.push_back(u' ');
    }
    text.append(u"\r\n");
  }
  text.resize(units);
  // Cutting to `units` may leave a lone CR last; it becomes a period, so no half pair ends the
  // text.
  if (text.back() == u'\r') text.back() = u'.';
  return text;
}

std::u16string MixedTextOfOneRequest(const http::Endpoint& endpoint, std::u16string_view token,
                                     const VoiceChoices& choices) {
  std::size_t units = 1000;
  while (units > 1 && CountSynthesisRequests(endpoint, token, MixedText(units), choices) > 1) --units;
  return MixedText(units);
}

}  // namespace quillora::bench
