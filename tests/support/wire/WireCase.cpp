/*
 * Parses .case files that describe one wire test. A case has the sections info, servercmd, client,
 * request, reply, result and body, each allowed once, with its tags on lines of their own. Data
 * sections are decoded line by line through Parser's escapes and joined with CR LF. Command
 * sections are split into a word and its arguments and applied to the service settings, reply
 * script, client settings, builder inputs or expected outcome. Parser keeps the file name and
 * current line, so every error says where the case went wrong.
 */
#include "tests/support/wire/WireCase.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace quillora::wire {
namespace {

class Parser {
 public:
  explicit Parser(std::string name) : name_(std::move(name)) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error(name_ + ".case line " + std::to_string(line_) + ": " + what);
  }

  void SetLine(std::size_t line) { line_ = line; }

  // The bytes of one data line: escapes \r \n \t \\ \xHH and %repeat[N x TEXT]%.
  std::string DecodeLine(std::string_view text) {
    // Example: "a%repeat[3 x \x41]%b" gives "aAAAb". The repeated text is unescaped once and
    // copied N times, so N of 0 adds nothing. Repeats cannot nest, because a repeat ends at the
    // first "]%" after its start.
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
      constexpr std::string_view kRepeat = "%repeat[";
      if (text.substr(at).starts_with(kRepeat)) {
        const std::size_t close = text.find("]%", at);
        if (close == std::string_view::npos) Fail("%repeat[ without ]%");
        const std::string_view inner = text.substr(at + kRepeat.size(), close - at - kRepeat.size());
        const std::size_t by = inner.find(" x ");
        if (by == std::string_view::npos) Fail("%repeat[ needs \"N x TEXT\"");
        const std::size_t count = Number(inner.substr(0, by));
        const std::string unit = Unescape(inner.substr(by + 3));
        for (std::size_t i = 0; i < count; ++i) bytes += unit;
        at = close + 2;
        continue;
      }
      const std::size_t next = std::min(text.find(kRepeat, at), text.size());
      bytes += Unescape(text.substr(at, next - at));
      at = next;
    }
    return bytes;
  }

  std::string Unescape(std::string_view text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text[at] != '\\') {
        bytes += text[at];
        continue;
      }
      if (++at == text.size()) Fail("a backslash ends the text");
      switch (text[at]) {
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case '\\': bytes += '\\'; break;
        case 'x': {
          unsigned value = 0;
          const std::string_view digits = text.substr(at + 1, 2);
          const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
          // from_chars alone would accept a single digit, so the size and end checks reject "\x4"
          // and "\x4g".
          if (digits.size() != 2 || error != std::errc() || end != digits.data() + 2) Fail("\\x needs two hex digits");
          bytes += static_cast<char>(value);
          at += 2;
          break;
        }
        default: Fail(std::string("unknown escape \\") + text[at]);
      }
    }
    return bytes;
  }

  // Only decimal digits that fill the whole text are accepted: "", " 5" and "5ms" all fail, and so
  // does a value too large for size_t, through from_chars' error.
  std::size_t Number(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
      Fail("not a number: " + std::string(text));
    return value;
  }

  std::chrono::milliseconds Milliseconds(std::string_view text) {
    return std::chrono::milliseconds(static_cast<long long>(Number(text)));
  }

  template <class Value>
  Value Choose(const std::map<std::string, Value, std::less<>>& choices, std::string_view word) {
    const auto found = choices.find(word);
    if (found == choices.end()) Fail("unknown value: " + std::string(word));
    return found->second;
  }

 private:
  std::string name_;
  std::size_t line_ = 0;
};

// Example: for "pieces 4 10", word is "pieces", arguments are "4" and "10", and rest and value are
// both "4 10". They differ when blanks repeat: "token  a" gives rest "a" but value " a".
struct Command {
  std::string word;
  std::vector<std::string> arguments;
  std::string rest;   // everything after the word
  std::string value;  // everything after the word and the one space that follows it
};

Command SplitCommand(const std::string& line) {
  std::istringstream words(line);
  Command command;
  words >> command.word;
  const std::size_t after = line.find(command.word) + command.word.size();
  command.rest = line.substr(std::min(line.size(), line.find_first_not_of(' ', after)));
  for (std::string word; words >> word;) command.arguments.push_back(word);
  // value stays empty for a bare word that has nothing after it.
  if (after < line.size()) command.value = line.substr(after + 1);
  return command;
}

// A data line that ends in a lone backslash (an odd run of them) is joined to
// the next without CR LF.
bool EndsInLoneBackslash(std::string_view line) {
  std::size_t run = 0;
  while (run < line.size() && line[line.size() - 1 - run] == '\\') ++run;
  return run % 2 == 1;
}

// Used only outside data sections, so a line starting with '#' inside a request, reply or body is
// kept as data.
bool IsBlankOrComment(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '#';
}

// The words a case may write for each setting; Choose fails on any other word.
const std::map<std::string, TlsVersion, std::less<>> kVersions{
    {"1.1", TlsVersion::V1_1}, {"1.2", TlsVersion::V1_2}, {"1.3", TlsVersion::V1_3}};
const std::map<std::string, CertificateKind, std::less<>> kCertificates{{"trusted", CertificateKind::Trusted},
                                                                        {"wrong-name", CertificateKind::WrongName},
                                                                        {"self-signed", CertificateKind::SelfSigned},
                                                                        {"expired", CertificateKind::Expired}};
const std::map<std::string, AfterReply, std::less<>> kAfter{{"close", AfterReply::Close},
                                                            {"no-close-notify", AfterReply::CloseWithoutNotify},
                                                            {"reset", AfterReply::Reset},
                                                            {"stall", AfterReply::Stall}};
const std::map<std::string, http::FailureKind, std::less<>> kFailures{
    {"network", http::FailureKind::Network},   {"timeout", http::FailureKind::Timeout},
    {"tls", http::FailureKind::Tls},           {"protocol", http::FailureKind::Protocol},
    {"status", http::FailureKind::Status},     {"short-body", http::FailureKind::ShortBody},
    {"too-large", http::FailureKind::TooLarge}};

// Each command needs exactly its number of arguments. Example: "pieces 4 10" sets pieceSize to 4
// and the pause to 10 ms; "tls 1.1 1.3" sets both ends of the version range.
void ApplyServerCommand(Parser& parser, const Command& command, WireCase& wireCase) {
  const auto arguments = [&](std::size_t count) {
    if (command.arguments.size() != count) parser.Fail(command.word + " takes " + std::to_string(count) + " values");
  };
  if (command.word == "tls") {
    arguments(2);
    wireCase.service.minVersion = parser.Choose(kVersions, command.arguments[0]);
    wireCase.service.maxVersion = parser.Choose(kVersions, command.arguments[1]);
  } else if (command.word == "certificate") {
    arguments(1);
    wireCase.service.certificate = parser.Choose(kCertificates, command.arguments[0]);
  } else if (command.word == "closed-port") {
    arguments(0);
    wireCase.closedPort = true;
  } else if (command.word == "pieces") {
    arguments(2);
    wireCase.reply.pieceSize = parser.Number(command.arguments[0]);
    wireCase.reply.pause = parser.Milliseconds(command.arguments[1]);
  } else if (command.word == "after") {
    arguments(1);
    wireCase.reply.after = parser.Choose(kAfter, command.arguments[0]);
  } else {
    parser.Fail("unknown server command: " + command.word);
  }
}

// A value as its bytes, escapes decoded as in data lines. A blank at its end
// would be lost to any editor that trims lines, so it must be written \x20.
std::string DecodeValue(Parser& parser, const Command& command) {
  if (command.value.ends_with(' ') || command.value.ends_with('\t'))
    parser.Fail(command.word + ": a value ends in a blank; write it as \\x20 or \\t");
  return parser.DecodeLine(command.value);
}

// The inputs of the program's request builders that a case may give.
const std::vector<std::string> kBuilderInputs{"host", "date-time", "app-id", "secret-key", "token",
                                              "text", "vol",       "per",    "spd",        "pit"};

// A builder input keeps its whole decoded value, spaces included, and may be given only once.
// Every other client setting takes one word. max-body and cut-body both set the limit, cut-body
// also sets cutBody, and a later one replaces an earlier one.
void ApplyClientCommand(Parser& parser, const Command& command, WireCase& wireCase) {
  if (std::find(kBuilderInputs.begin(), kBuilderInputs.end(), command.word) != kBuilderInputs.end()) {
    if (!wireCase.inputs.emplace(command.word, DecodeValue(parser, command)).second)
      parser.Fail("second " + command.word);
    return;
  }
  if (command.arguments.size() != 1) parser.Fail(command.word + " takes one value");
  const std::string& value = command.arguments[0];
  if (command.word == "max-body" || command.word == "cut-body") {
    wireCase.client.maxBody = parser.Number(value);
    wireCase.client.cutBody = command.word == "cut-body";
  } else if (command.word == "connect-timeout")
    wireCase.client.timeouts.connect = parser.Milliseconds(value);
  else if (command.word == "read-timeout")
    wireCase.client.timeouts.read = parser.Milliseconds(value);
  else if (command.word == "total-timeout")
    wireCase.client.timeouts.total = parser.Milliseconds(value);
  else
    parser.Fail("unknown client setting: " + command.word);
}

// content-type keeps the raw rest of the line, with no escape decoding. service-error splits its
// decoded value at the first space: "E1 bad text" gives "E1" and "bad text".
void ApplyResultCommand(Parser& parser, const Command& command, ExpectedOutcome& result) {
  const auto& arguments = command.arguments;
  if (command.word == "reply" && arguments.size() == 1) {
    result.status = static_cast<int>(parser.Number(arguments[0]));
  } else if (command.word == "failure" && (arguments.size() == 1 || arguments.size() == 2)) {
    result.failure = true;
    result.kind = parser.Choose(kFailures, arguments[0]);
    if (arguments.size() == 2) result.status = static_cast<int>(parser.Number(arguments[1]));
  } else if (command.word == "content-type") {
    result.contentType = command.rest;
  } else if (command.word == "cut" && arguments.empty()) {
    result.cut = true;
  } else if (command.word == "token") {
    result.token = DecodeValue(parser, command);
  } else if (command.word == "no-access-token" && arguments.empty()) {
    result.noAccessToken = true;
  } else if (command.word == "logged") {
    result.logged = DecodeValue(parser, command);
  } else if (command.word == "audio" && arguments.empty()) {
    result.audio = true;
  } else if (command.word == "service-error" && arguments.size() >= 2) {
    const std::string value = DecodeValue(parser, command);
    const std::size_t space = value.find(' ');
    result.serviceError = ExpectedServiceError{value.substr(0, space), value.substr(space + 1)};
  } else {
    parser.Fail("not a result: " + command.word);
  }
}

}  // namespace

// Returns a limit function that ignores its argument, so every request gets the case's single
// limit.
http::BodyLimitFor ClientSettings::BodyLimit() const {
  return [limit = http::BodyLimit{maxBody, cutBody}](std::string_view) { return limit; };
}

WireCase ParseWireCase(std::string_view text, const std::string& name) {
  Parser parser(name);
  WireCase wireCase;
  wireCase.name = name;

  std::vector<std::string> lines;
  // Splits on LF and drops one trailing CR, so files with either line ending parse alike. A final
  // newline adds no empty line, and a last line without one is still kept.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    at = end + 1;
  }

  std::vector<std::string> seen;
  std::string section;
  std::string data;
  std::optional<ExpectedOutcome> result;
  std::optional<std::string> body;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    parser.SetLine(index + 1);
    // Outside a section, only blanks, comments and an opening tag may appear.
    if (section.empty()) {
      if (IsBlankOrComment(line)) continue;
      if (line.size() < 3 || line.front() != '<' || line.back() != '>' || line[1] == '/')
        parser.Fail("expected a section such as <reply>");
      section = line.substr(1, line.size() - 2);
      static const std::vector<std::string> kSections{"info",  "servercmd", "client", "request",
                                                      "reply", "result",    "body"};
      if (std::find(kSections.begin(), kSections.end(), section) == kSections.end())
        parser.Fail("unknown section <" + section + ">");
      if (std::find(seen.begin(), seen.end(), section) != seen.end()) parser.Fail("second <" + section + ">");
      seen.push_back(section);
      data.clear();
      // The outcome is created at the opening tag, so a result section with no commands still
      // counts as given.
      if (section == "result") result.emplace();
      continue;
    }
    // Only an exact match of this section's closing tag ends it; any other line, a different
    // closing tag included, is read as content of the section.
    if (line == "</" + section + ">") {
      if (section == "request") wireCase.request = data;
      if (section == "reply") wireCase.reply.bytes = data;
      if (section == "body") body = data;
      section.clear();
      continue;
    }
    if (section == "info") continue;
    if (section == "request" || section == "reply" || section == "body") {
      // Each data line gets CR LF after it, the last line too, unless it ends in a lone backslash,
      // which is dropped. Example: "GET / HTTP/1.1" followed by an empty line gives "GET /
      // HTTP/1.1\r\n\r\n".
      const bool joined = EndsInLoneBackslash(line);
      data += parser.DecodeLine(joined ? std::string_view(line).substr(0, line.size() - 1) : line);
      if (!joined) data += "\r\n";
      continue;
    }
    if (IsBlankOrComment(line)) continue;
    const Command command = SplitCommand(line);
    if (section == "servercmd") ApplyServerCommand(parser, command, wireCase);
    if (section == "client") ApplyClientCommand(parser, command, wireCase);
    if (section == "result") ApplyResultCommand(parser, command, *result);
  }
  // Errors found after the loop report the file's last line.
  parser.SetLine(lines.size());
  if (!section.empty()) parser.Fail("<" + section + "> is not closed");
  if (body && !result) parser.Fail("<body> without <result>");
  if (result) {
    const bool tokenMeaning = result->token || result->noAccessToken || result->logged;
    const bool synthesisMeaning = result->audio || result->serviceError;
    if (result->failure && (tokenMeaning || synthesisMeaning)) parser.Fail("a failure has no token or audio");
    if (result->failure && result->cut) parser.Fail("a failure has no body to cut");
    if (result->token && result->noAccessToken) parser.Fail("token and no-access-token together");
    if (result->audio && result->serviceError) parser.Fail("audio and service-error together");
    if (tokenMeaning && synthesisMeaning) parser.Fail("a token reply is not a synthesis reply");
  }
  // The body joins the outcome only after the checks, and only when a result section exists.
  if (result && body) result->body = *body;
  wireCase.result = result;
  return wireCase;
}

WireCase LoadWireCase(const std::filesystem::path& file) {
  // The file is read in binary, so CR bytes reach the parser as written; the case takes the file's
  // name without its extension.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return ParseWireCase(text.str(), file.stem().string());
}

std::vector<std::filesystem::path> WireCaseFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".case") files.push_back(entry.path());
  // Sorting gives a fixed order of cases, whatever order the directory listing comes in.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace quillora::wire
