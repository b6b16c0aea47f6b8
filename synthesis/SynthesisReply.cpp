#include "synthesis/SynthesisReply.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <utility>

#include "platform/codepage/Utf.h"
#include "platform/text/Ascii.h"

namespace quillora {

namespace {

std::string MediaType(std::string_view contentType) {
  contentType = contentType.substr(0, contentType.find(';'));
  while (!contentType.empty() && (contentType.front() == ' ' || contentType.front() == '\t'))
    contentType.remove_prefix(1);
  while (!contentType.empty() && (contentType.back() == ' ' || contentType.back() == '\t'))
    contentType.remove_suffix(1);
  std::string lower(contentType);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

bool IsErrorReportType(std::string_view contentType) {
  const std::string type = MediaType(contentType);
  return type == "application/json" || type.starts_with("text/");
}

// A value as far as it is shown; a character is never split in two.
std::u16string CutForShowing(std::u16string value) {
  if (value.size() <= kServiceErrorValueLimit) return value;
  value.resize(kServiceErrorValueLimit);
  if (IsHighSurrogate(value.back())) value.pop_back();
  return value;
}

using Json = nlohmann::json;

// The longest an escape left unfinished at the end of a string can be: a
// high surrogate's six characters and the low one's but for its last digit,
// or both whole when the second is no low surrogate.
constexpr std::size_t kUnfinishedEscape = 12;

// The string of a token the parser gave up on, a body cut inside it or a
// string not well formed further on: as far as it decodes.
std::string BeginningOfString(std::string token) {
  for (std::size_t dropped = 0; dropped <= kUnfinishedEscape && dropped < token.size(); ++dropped) {
    const Json value = Json::parse(token.substr(0, token.size() - dropped) + '"', nullptr, false);
    if (value.is_string()) return value.get<std::string>();
  }
  return {};
}

// Takes err_no and err_msg from the members of the top-level object as the
// parser comes to them: the first member of each name, a string's text
// unescaped, any other value as written (an object or an array is no value).
// Where the body is cut or not well formed the parse stops, with what it has.
class ErrorMembers {
 public:
  explicit ErrorMembers(std::string_view body) : body_(body) {}

  ServiceError Found() const { return {CutForShowing(FromUtf8(errNo_.value)), CutForShowing(FromUtf8(errMsg_.value))}; }

  // The parser's calls (nlohmann::json_sax).
  bool null() { return Scalar("null"); }
  bool boolean(bool value) { return Scalar(value ? "true" : "false"); }
  bool number_integer(Json::number_integer_t value) { return Scalar(std::to_string(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Scalar(std::to_string(value)); }
  bool number_float(Json::number_float_t, const Json::string_t& written) { return Scalar(written); }
  bool string(Json::string_t& value) { return Scalar(std::move(value)); }
  bool binary(Json::binary_t&) { return true; }  // never in JSON text
  bool start_object(std::size_t) { return Open(); }
  bool start_array(std::size_t) { return Open(); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(Json::string_t& name) {
    if (depth_ == 1) awaited_ = name == "err_no" ? &errNo_ : name == "err_msg" ? &errMsg_ : nullptr;
    return true;
  }
  bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& error) {
    if (awaited_ == nullptr) return false;
    std::string token = lastToken;
    if (std::string_view(error.what()).find(kInsideString) != std::string_view::npos) {
      // The parser shows a control character it stopped at as <U+001F>.
      if (position >= 1 && position <= body_.size() && static_cast<unsigned char>(body_[position - 1]) < 0x20)
        token.resize(token.size() - std::string_view("<U+001F>").size());
      Take(BeginningOfString(std::move(token)));
    } else if (error.id == kNumberOverflow) {
      Take(std::move(token));
    }
    return false;
  }

 private:
  // What nlohmann's lexer says of every error inside a string, and its error
  // for a number beyond a double (the whole number was read, and is shown as
  // written).
  static constexpr std::string_view kInsideString = "invalid string:";
  static constexpr int kNumberOverflow = 406;

  struct Member {
    std::string value;
    bool seen = false;
  };

  bool Scalar(std::string value) {
    if (depth_ == 1) Take(std::move(value));
    return !(errNo_.seen && errMsg_.seen);
  }

  void Take(std::string value) {
    if (awaited_ != nullptr && !awaited_->seen) *awaited_ = {std::move(value), true};
    awaited_ = nullptr;
  }

  bool Open() {
    if (depth_ == 1) Take({});
    ++depth_;
    return true;
  }

  bool Close() {
    --depth_;
    return true;
  }

  std::string_view body_;
  int depth_ = 0;
  Member errNo_;
  Member errMsg_;
  Member* awaited_ = nullptr;  // the member whose value comes next
};

}  // namespace

std::optional<ServiceError> FindServiceError(std::string_view contentType, std::string_view body) {
  if (!IsErrorReportType(contentType)) return std::nullopt;
  // Read as UTF-8, an invalid sequence standing for U+FFFD as it is shown.
  const std::string text = ToUtf8(FromUtf8(body));
  ErrorMembers members(text);
  Json::sax_parse(text.begin(), text.end(), &members);
  return members.Found();
}

http::BodyLimit SynthesisReplyLimit(std::string_view contentType) {
  if (IsErrorReportType(contentType)) return {kServiceErrorReadLimit, true};
  return {kAudioReplyLimit, false};
}

}  // namespace quillora
