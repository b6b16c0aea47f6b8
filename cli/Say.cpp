/*
 * Drives one command-line run. It parses the options, makes each input name an InputFile with its
 * MP3 path, and refuses outputs that clash or cannot be written. It then obtains the token and
 * speaks the inputs in order with shared settings and one progress line. Every refusal of the
 * whole run happens before any request is sent. The exit code is the first status that is not
 * Written, and a failed input does not stop the later ones.
 */
#include "cli/Say.h"

#include <filesystem>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/FileRun.h"
#include "cli/RunToken.h"
#include "cli/SayOptions.h"
#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"

namespace quillora {

namespace {

void Complain(const std::u16string& message) { console::WriteStandardError("quillora-say: " + ToUtf8(message) + "\n"); }

// Takes the bytes as UTF-8 through std::u8string, so non-ASCII names are not read in the narrow
// native encoding.
std::filesystem::path Utf8Path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

InputFile InputOf(const std::string& name, const SayOptions& options) {
  InputFile input{name, std::nullopt, {}};
  if (name != kStandardInput) input.path = Utf8Path(name);
  // Dereferencing path is sound here because ParseSayOptions refuses standard input without -o, so
  // an empty output means a named input.
  input.mp3 = options.output.empty() ? Mp3PathOf(*input.path, Utf8Path(options.outDir)) : Utf8Path(options.output);
  return input;
}

// weakly_canonical resolves dot segments and links even for outputs not yet created, so two
// spellings of one file compare equal. On error the fallback only makes the path absolute.
std::filesystem::path Resolved(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::absolute(path, error) : resolved;
}

std::vector<std::filesystem::path> OutputsOf(const InputFile& input, const SayOptions& options) {
  std::vector<std::filesystem::path> outputs{input.mp3};
  if (options.srt) outputs.push_back(SubtitlePathOf(input.mp3, ".srt"));
  if (options.lrc) outputs.push_back(SubtitlePathOf(input.mp3, ".lrc"));
  return outputs;
}

// An output that is an input of the run, or another input's output, would
// replace what the run was given or has just written: it is refused before
// any request. Its name, if so.
std::optional<std::filesystem::path> ClashingOutput(const std::vector<InputFile>& inputs, const SayOptions& options) {
  // Inputs go in first, so an output equal to any input, even a later one, clashes. An output's
  // insert then fails when an earlier path already holds its resolved form. For example, x/a.txt
  // and y/a.txt with --out-dir o both give o/a.mp3, and the second insert returns o/a.mp3.
  std::set<std::filesystem::path> taken;
  for (const InputFile& input : inputs) {
    if (input.path) taken.insert(Resolved(*input.path));
  }
  for (const InputFile& input : inputs) {
    for (const std::filesystem::path& output : OutputsOf(input, options)) {
      if (!taken.insert(Resolved(output)).second) return output;
    }
  }
  return std::nullopt;
}

// An output that is there already as neither a file nor a stream (a folder,
// a socket, a block device) can be neither replaced nor written into: it is
// refused before any request. Its name, if so.
std::optional<std::filesystem::path> UnsuitableOutput(const std::vector<InputFile>& inputs, const SayOptions& options) {
  for (const InputFile& input : inputs) {
    for (const std::filesystem::path& output : OutputsOf(input, options)) {
      if (KindOfOutput(output) == OutputKind::Unsuitable) return output;
    }
  }
  return std::nullopt;
}

std::variant<std::u16string, NoRunToken> TokenOf(const SayOptions& options, const SayWorld& world) {
  if (options.token) return *options.token;
  // A UserFacingError thrown on the way becomes a NoToken status with its message rather than
  // ending the program.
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
  std::vector<InputFile> inputs;
  for (const std::string& name : options.inputs) inputs.push_back(InputOf(name, options));
  if (const std::optional<std::filesystem::path> clash = ClashingOutput(inputs, options)) {
    Complain(u"输出文件 " + clash->u16string() + u" 会替换本次的一个输入文件或另一个输出文件.");
    return Code(ExitStatus::Usage);
  }
  if (const std::optional<std::filesystem::path> unsuitable = UnsuitableOutput(inputs, options)) {
    Complain(u"输出文件 " + unsuitable->u16string() + u" 既不是普通文件, 也不是管道或字符设备, 写不进去.");
    return Code(ExitStatus::Usage);
  }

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

  // One object serves every input, and it draws only when standard error is a terminal and --quiet
  // is absent.
  ProgressLine progress(world.standardErrorIsTerminal && !options.quiet);
  ExitStatus first = ExitStatus::Written;
  for (const InputFile& input : inputs) {
    const ExitStatus status = SayFile(input, settings, progress);
    // Keeps only the first failure: statuses Written, NetworkFailed, ServiceRefused give
    // NetworkFailed's code.
    if (first == ExitStatus::Written) first = status;
  }
  return Code(first);
}

}  // namespace quillora
