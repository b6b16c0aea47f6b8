#include "synthesis/SynthesisRequest.h"

#include <algorithm>
#include <cstddef>

#include "platform/codepage/Utf.h"
#include "platform/http/ClientHeaders.h"
#include "synthesis/PercentEncoding.h"
#include "synthesis/TextPieces.h"

namespace quillora {

namespace {

// Printable ASCII other than the space: what may stand in a request target
// as it is. A space, a control (CR and LF above all) or DEL would end the
// target or the request line.
bool StandsInTarget(char16_t unit) { return unit > 0x20 && unit < 0x7F; }

std::string ToTargetText(std::u16string_view text) {
  std::string target;
  for (std::size_t at = 0; at < text.size(); at += CharacterUnits(text, at)) {
    target += StandsInTarget(text[at]) ? static_cast<char>(text[at]) : '?';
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

// The request target's length: the request line less "GET " and " HTTP/1.1".
std::size_t TargetLength(std::string_view request) {
  return request.find("\r\n") - std::string_view("GET ").size() - std::string_view(" HTTP/1.1").size();
}

}  // namespace

std::string BuildSynthesisRequest(std::string_view host, std::u16string_view token, std::u16string_view text,
                                  const VoiceChoices& choices) {
  std::string request = "GET /text2audio?lan=zh&ctp=1&cuid=0001&tok=" + ToTargetText(token) +
                        "&tex=" + PercentEncodeText(WithoutLineBreaks(text)) + "&vol=" + ToTargetText(choices.vol) +
                        "&per=" + ToTargetText(choices.per) + "&spd=" + ToTargetText(choices.spd) +
                        "&pit=" + ToTargetText(choices.pit) + " HTTP/1.1\r\n";
  return request + http::ClosingHeaderLines(host);
}

namespace {

// The pieces of the text that the requests carry. The cutter sees the line
// breaks, which the requests drop: a "." at a line's end ends a sentence.
std::vector<std::u16string_view> RequestPieces(const http::Endpoint& endpoint, std::u16string_view token,
                                               std::u16string_view text, const VoiceChoices& choices) {
  std::size_t origin = std::string_view("https://").size() + endpoint.host.size();
  if (endpoint.port != 443) origin += 1 + std::to_string(endpoint.port).size();
  const std::size_t targetLimit = std::min(kTargetLimit, kAddressLimit - std::min(kAddressLimit, origin));
  const std::size_t withoutText = TargetLength(BuildSynthesisRequest(endpoint.host, token, u"", choices));
  return CutIntoPieces(text, targetLimit - std::min(targetLimit, withoutText));
}

}  // namespace

std::vector<std::string> BuildSynthesisRequests(const http::Endpoint& endpoint, std::u16string_view token,
                                                std::u16string_view text, const VoiceChoices& choices) {
  std::vector<std::string> requests;
  for (const std::u16string_view piece : RequestPieces(endpoint, token, text, choices)) {
    requests.push_back(BuildSynthesisRequest(endpoint.host, token, piece, choices));
  }
  return requests;
}

std::vector<std::u16string> SynthesisPieceTexts(const http::Endpoint& endpoint, std::u16string_view token,
                                                std::u16string_view text, const VoiceChoices& choices) {
  std::vector<std::u16string> texts;
  for (const std::u16string_view piece : RequestPieces(endpoint, token, text, choices)) {
    texts.push_back(WithoutLineBreaks(piece));
  }
  return texts;
}

std::size_t CountSynthesisRequests(const http::Endpoint& endpoint, std::u16string_view token, std::u16string_view text,
                                   const VoiceChoices& choices) {
  return RequestPieces(endpoint, token, text, choices).size();
}

}  // namespace quillora
