// MaskReply on any text keeps its length and turns units into "*" only, and
// every occurrence of the token cut from that text is starred. On a JSON
// object built here, whose members have names that are secret (ending in
// token, key or secret, in any case) or not, exactly the values of secret
// members are masked: all of their units, none elsewhere.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "token/ReplyMasking.h"
#include "token/TokenCut.h"

namespace quillora::fuzz {
namespace {

struct Name {
  std::u16string_view written;  // as it stands between the quotes
  bool secret;
};

constexpr std::array<Name, 12> kNames{{
    {u"access_token", true},
    {u"Refresh_TOKEN", true},
    {u"session_key", true},
    {u"KEY", true},
    {u"client_secret", true},
    {u"a\\\"secret", true},
    {u"expires_in", false},
    {u"scope", false},
    {u"tokens", false},
    {u"keyboard", false},
    {u"secret_", false},
    {u"", false},
}};

// Builds a JSON object and the mask the reply must get: true for every unit
// that belongs to the value of a secret member.
class ReplyBuilder {
 public:
  explicit ReplyBuilder(FuzzedDataProvider& input) : input_(input) {}

  void Object(int depth, bool secret) {
    Append(u"{", secret);
    const int members = input_.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < members; ++i) {
      if (i > 0) Append(u",", secret);
      Blanks(secret);
      const Name& name = kNames[input_.ConsumeIntegralInRange<std::size_t>(0, kNames.size() - 1)];
      Append(u"\"", secret);
      Append(name.written, secret);
      Append(u"\"", secret);
      Blanks(secret);
      Append(u":", secret);
      Blanks(secret);
      Value(depth, secret, secret || name.secret);
      Blanks(secret);
    }
    Append(u"}", secret);
  }

  const std::u16string& Text() const { return text_; }
  const std::vector<bool>& Masked() const { return masked_; }

 private:
  // The brackets and quotes of a secret value stay; what they enclose goes.
  void Value(int depth, bool outerSecret, bool secret) {
    switch (depth < 3 ? input_.ConsumeIntegralInRange(0, 4) : input_.ConsumeIntegralInRange(0, 2)) {
      case 0:
        Append(u"\"", outerSecret);
        Append(StringContent(), secret);
        Append(u"\"", outerSecret);
        break;
      case 1: Append(input_.PickValueInArray({u"2592000", u"-1.5e+3", u"true", u"null"}), secret); break;
      case 2: Append(u"\"\"", outerSecret); break;
      case 3: {
        const std::size_t open = text_.size();
        Object(depth + 1, secret);
        if (secret && !outerSecret) masked_[open] = masked_.back() = false;
        break;
      }
      default: {
        Append(u"[", outerSecret);
        const int items = input_.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < items; ++i) {
          if (i > 0) Append(u",", secret);
          Value(depth + 1, secret, secret);
        }
        Append(u"]", outerSecret);
      }
    }
  }

  // Any units, with quote, backslash and control characters escaped.
  std::u16string StringContent() {
    std::u16string content;
    for (char16_t unit : Utf16Units(input_.ConsumeRandomLengthString(40))) {
      if (unit == u'"' || unit == u'\\') {
        content += u'\\';
        content += unit;
      } else if (unit < 0x20) {
        content += u"\\u00";
        content += u"0123456789abcdef"[unit >> 4];
        content += u"0123456789abcdef"[unit & 0xF];
      } else {
        content += unit;
      }
    }
    return content;
  }

  void Blanks(bool secret) { Append(input_.PickValueInArray({u"", u" ", u"\r\n  ", u"\t"}), secret); }

  void Append(std::u16string_view part, bool secret) {
    text_ += part;
    masked_.insert(masked_.end(), part.size(), secret);
  }

  FuzzedDataProvider& input_;
  std::u16string text_;
  std::vector<bool> masked_;  // one flag per unit of text_
};

}  // namespace
}  // namespace quillora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  using namespace quillora::fuzz;
  FuzzedDataProvider input(data, size);

  const std::u16string any = Utf16Units(input.ConsumeRandomLengthString(512));
  const std::u16string token = CutToken(any).value_or(u"");
  const std::u16string maskedAny = MaskReply(any, token);
  Require(maskedAny.size() == any.size(), "masking keeps the length");
  for (std::size_t i = 0; i < any.size(); ++i) {
    Require(maskedAny[i] == any[i] || maskedAny[i] == u'*', "masking changes units into '*' only");
  }
  if (!token.empty()) {
    for (std::size_t at = any.find(token); at != std::u16string::npos; at = any.find(token, at + 1)) {
      Require(maskedAny.compare(at, token.size(), std::u16string(token.size(), u'*')) == 0,
              "every occurrence of the cut token is starred");
    }
  }

  ReplyBuilder reply(input);
  reply.Object(0, false);
  const std::u16string masked = MaskReply(reply.Text(), {});
  Require(masked.size() == reply.Text().size(), "masking keeps the length");
  for (std::size_t i = 0; i < masked.size(); ++i) {
    Require(masked[i] == (reply.Masked()[i] ? u'*' : reply.Text()[i]), "exactly the secret values are masked");
  }
  return 0;
}
