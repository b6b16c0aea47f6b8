#include "synthesis/SynthesisRequest.h"

#include <cstddef>

#include "platform/http/ClientHeaders.h"
#include "synthesis/PercentEncoding.h"

namespace quillora {

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Printable ASCII other than the space: what may stand in a request target
// as it is. A space, a control (CR and LF above all) or DEL would end the
// target or the request line.
bool StandsInTarget(char16_t unit) { return unit > 0x20 && unit < 0x7F; }

std::string ToTargetText(std::u16string_view text) {
  std::string target;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (StandsInTarget(unit)) {
      target += static_cast<char>(unit);
      continue;
    }
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    target += '?';
  }
  return target;
}

std::u16string WithoutLineBreaks(std::u16string_view text) {
  std::u16string joined;
  joined.reserve(text.size());
  for (const char16_t unit : text) {
    if (unit != u'\r' && unit != u'\n') joined += unit;
  }
  return joined;
}

}  // namespace

std::string BuildSynthesisRequest(std::string_view host, std::u16string_view token, std::u16string_view text,
                                  const VoiceChoices& choices) {
  std::string request = "GET /text2audio?lan=zh&ctp=1&cuid=0001&tok=" + ToTargetText(token) +
                        "&tex=" + PercentEncodeText(WithoutLineBreaks(text)) + "&vol=" + ToTargetText(choices.vol) +
                        "&per=" + ToTargetText(choices.per) + "&spd=" + ToTargetText(choices.spd) +
                        "&pit=" + ToTargetText(choices.pit) + " HTTP/1.1\r\nHost: ";
  request += host;
  request += "\r\n";
  request += http::kAcceptAndUserAgent;
  request += "\r\n";
  return request;
}

}  // namespace quillora
