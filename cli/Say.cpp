#include "cli/Say.h"

#include <variant>

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/FileRun.h"
#include "cli/RunToken.h"
#include "cli/SayOptions.h"
#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"

namespace quillora {

namespace {

void Complain(const std::u16string& message) { console::WriteStandardError("quillora-say: " + ToUtf8(message) + "\n"); }

std::filesystem::path Utf8Path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

InputFile InputOf(const std::string& name, const SayOptions& options) {
  InputFile input{name, std::nullopt, {}};
  if (name != kStandardInput) input.path = Utf8Path(name);
  input.mp3 = options.output.empty() ? Mp3PathOf(*input.path, Utf8Path(options.outDir)) : Utf8Path(options.output);
  return input;
}

std::variant<std::u16string, NoRunToken> TokenOf(const SayOptions& options, const SayWorld& world) {
  if (options.token) return *options.token;
  try {
    return RunToken(std::nullopt,
                    {world.programFolder(), world.routes.token, world.send, world.clock, world.protector.get()},
                    Complain);
  } catch (const UserFacingError& error) {
    return NoRunToken{ExitStatus::NoToken, error.message()};
  }
}

}  // namespace

int RunSay(const std::vector<std::string>& arguments, const SayWorld& world) {
  std::variant<SayOptions, EndAtOnce> parsed = ParseSayOptions(arguments);
  if (const auto* end = std::get_if<EndAtOnce>(&parsed)) {
    if (end->status == ExitStatus::Written) {
      console::WriteStandardOutput(end->text);
    } else {
      console::WriteStandardError(end->text);
    }
    return Code(end->status);
  }
  const SayOptions& options = std::get<SayOptions>(parsed);

  std::variant<std::u16string, NoRunToken> token = TokenOf(options, world);
  if (const auto* none = std::get_if<NoRunToken>(&token)) {
    Complain(none->message);
    return Code(none->status);
  }
  RunSettings settings{world.routes.synthesis,
                       world.send,
                       std::get<std::u16string>(std::move(token)),
                       options.choices,
                       options.jobs,
                       options.srt,
                       options.lrc};

  ProgressLine progress(world.standardErrorIsTerminal && !options.quiet);
  ExitStatus first = ExitStatus::Written;
  for (const std::string& name : options.inputs) {
    const ExitStatus status = SayFile(InputOf(name, options), settings, progress);
    if (first == ExitStatus::Written) first = status;
  }
  return Code(first);
}

}  // namespace quillora
