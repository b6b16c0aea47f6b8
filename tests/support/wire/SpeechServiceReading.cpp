/*
 * Reads a synthesis request the way the speech service does. ReadRequest takes the target from the
 * request line and counts the full address with the production origin. It decodes the tex query
 * value twice and counts the text's GBK bytes. Accepted then compares those counts with the
 * limits.
 */
#include "tests/support/wire/SpeechServiceReading.h"

#include "platform/codepage/Utf.h"
#include "platform/text/Hex.h"

namespace quillora::testing {

namespace {

constexpr std::string_view kProductionOrigin = "https://tsn.baidu.com";
constexpr std::size_t kAddressLimit = 1000;
constexpr std::size_t kTextGbkLimit = 1024;

// GBK takes one byte for ASCII and two for the other characters it holds;
// beyond the basic plane GB18030 takes four.
std::size_t GbkBytes(std::u16string_view text) {
  std::size_t bytes = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterUnits(text, at)) {
    bytes += text[at] < 0x80 ? 1 : CharacterUnits(text, at) == 2 ? 4 : 2;
  }
  return bytes;
}

// Returns the raw value of the first pair after '?' whose key matches exactly. Example:
// "/a?x=1&tex=b%20c" with key "tex" gives "b%20c". "tex=" with no value gives an empty view, the
// same as no tex at all.
std::string_view QueryValue(std::string_view target, std::string_view key) {
  const std::size_t query = target.find('?');
  if (query == std::string_view::npos) return {};
  for (std::size_t at = query + 1; at <= target.size();) {
    const std::size_t end = std::min(target.find('&', at), target.size());
    const std::string_view pair = target.substr(at, end - at);
    if (pair.size() > key.size() && pair.substr(0, key.size()) == key && pair[key.size()] == '=') {
      return pair.substr(key.size() + 1);
    }
    at = end + 1;
  }
  return {};
}

}  // namespace

// Example: "a+b%2B" decodes to "a b+"; "%4" at the end, or "%zz", gives none.
std::optional<std::string> FormDecode(std::string_view encoded) {
  std::string bytes;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '+') {
      bytes += ' ';
    } else if (encoded[i] != '%') {
      bytes += encoded[i];
    } else if (i + 2 < encoded.size() && HexDigitValue(encoded[i + 1]) >= 0 && HexDigitValue(encoded[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigitValue(encoded[i + 1]) << 4 | HexDigitValue(encoded[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

bool ReadSynthesisRequest::Accepted() const {
  // The address may reach 1000 exactly, but the text must stay strictly under 1024 GBK bytes, and
  // it must have decoded.
  return addressLength <= kAddressLimit && text && textGbkBytes < kTextGbkLimit;
}

ReadSynthesisRequest ReadRequest(std::string_view request) {
  ReadSynthesisRequest read;
  const std::string_view line = request.substr(0, request.find("\r\n"));
  const std::size_t from = line.find(' ');
  const std::size_t to = line.rfind(' ');
  // The target lies between the first and last space of the request line; a line with fewer than
  // two spaces leaves it empty.
  if (from != std::string_view::npos && to > from) read.target = std::string(line.substr(from + 1, to - from - 1));
  // Even an empty target gives a length, namely the origin's alone.
  read.addressLength = kProductionOrigin.size() + read.target.size();
  // text is set only when both form decodings succeed; a failure in either leaves it empty, and
  // Accepted() then fails.
  if (const auto once = FormDecode(QueryValue(read.target, "tex"))) {
    if (const auto twice = FormDecode(*once)) read.text = FromUtf8(*twice);
  }
  if (read.text) read.textGbkBytes = GbkBytes(*read.text);
  return read;
}

}  // namespace quillora::testing
