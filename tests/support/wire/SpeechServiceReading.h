// How the speech service reads a synthesis request, as its documentation has
// it today: the whole address, counted with "https://tsn.baidu.com", may be at
// most 1000 characters, and the value of tex is decoded twice and must be
// under 1024 GBK bytes. The loopback fake and the tests judge our requests by it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::testing {

struct ReadSynthesisRequest {
  std::string target;                  // the request target as sent
  std::size_t addressLength;           // "https://tsn.baidu.com" and the target
  std::optional<std::u16string> text;  // tex decoded twice; none when it does not decode
  std::size_t textGbkBytes = 0;
  // Within the documented limits: what the service would speak.
  bool Accepted() const;
};

// application/x-www-form-urlencoded decoding ("+" a space); none for a broken
// escape. The service applies it to tex twice.
std::optional<std::string> FormDecode(std::string_view encoded);

// The request line's target and its tex. A request without a request line
// reads with an empty target and no text.
ReadSynthesisRequest ReadRequest(std::string_view request);

// The service's answer to a request beyond its limits.
inline constexpr std::string_view kInvalidTextLengthReport = R"({"err_no":513,"err_msg":"Invalid text length"})";

}  // namespace quillora::testing
