/*
 * Parses the arguments with CLI11 into SayOptions, or into an EndAtOnce that holds text and a
 * status. Voice choices are checked against fixed lists and kept as UTF-16. Help and parse errors
 * are rendered into strings rather than printed, so the caller picks the stream. The rules CLI11
 * is not given here, -o with a single input and standard input needing -o, are checked after
 * parsing.
 */
#include "cli/SayOptions.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "platform/codepage/Utf.h"
#include "synthesis/VoiceChoiceLists.h"

namespace quillora {

namespace {

// The list's items as the option accepts them, its initial item the default.
CLI::Option* AddChoice(CLI::App& app, const std::string& name, std::string& value, const ChoiceList& list,
                       const std::string& what) {
  // Only the first count entries are accepted choices. The value starts at the list's initial
  // item, so it holds the default when the option is absent.
  std::vector<std::string> items(list.items.begin(), list.items.begin() + static_cast<std::ptrdiff_t>(list.count));
  value = list.initial;
  return app.add_option(name, value, what)->check(CLI::IsMember(items))->capture_default_str();
}

std::u16string Utf16(const std::string& text) { return FromUtf8(text); }

}  // namespace

std::variant<SayOptions, EndAtOnce> ParseSayOptions(const std::vector<std::string>& arguments) {
  CLI::App app("文本语音合成系统的命令行程序: 把文本文件合成为 MP3 (可附字幕).", "quillora-say");
  app.footer(kExitStatusList);
  app.get_formatter()->column_width(24);

  SayOptions options;
  std::string vol, per, spd, pit, token;
  // Range rejects 0 and anything above kMostJobs; the default of 2 is what help shows.
  std::size_t jobs = 2;
  app.add_option("FILE", options.inputs, "文本文件 (BOM, UTF-8 或 GB18030); - 为标准输入")->required();
  CLI::Option* output = app.add_option("-o,--output", options.output, "唯一一个输入的 MP3 文件名");
  app.add_option("--out-dir", options.outDir, "MP3 (及字幕) 写入此文件夹, 而非输入文件旁")
      ->check(CLI::ExistingDirectory)
      ->excludes(output);
  app.add_flag("--srt", options.srt, "在 MP3 旁写 SRT 字幕");
  app.add_flag("--lrc", options.lrc, "在 MP3 旁写 LRC 字幕");
  AddChoice(app, "--voice", per, kVoiceList, "发音人: 0 普通女声, 1 普通男声, 3 度逍遥, 4 度丫丫");
  AddChoice(app, "--speed", spd, kSpeedList, "语速 0-9");
  AddChoice(app, "--pitch", pit, kPitchList, "音调 0-9");
  AddChoice(app, "--volume", vol, kVolumeList, "音量 0-15");
  CLI::Option* tokenOption = app.add_option("--token", token, "本次使用的 token (不存入 set.dat)");
  app.add_option("-j,--jobs", jobs, "同时进行的请求数, 至多 8; 服务限流时减半")
      ->check(CLI::Range(std::size_t{1}, kMostJobs))
      ->capture_default_str();
  app.add_flag("-q,--quiet", options.quiet, "不显示进度, 只显示错误");

  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    std::ostringstream out, err;
    // app.exit writes the help or error text into the streams and returns 0 for --help. Zero
    // therefore means standard output and Written, and anything else means a usage error.
    const int code = app.exit(error, out, err);
    if (code == 0) return EndAtOnce{ExitStatus::Written, out.str()};
    return EndAtOnce{ExitStatus::Usage, err.str()};
  }
  const auto usage = [](const std::string& text) {
    return EndAtOnce{ExitStatus::Usage, text + "\n运行 quillora-say --help 查看用法.\n"};
  };
  if (!options.output.empty() && options.inputs.size() > 1) return usage("-o 只能用于一个输入文件");
  for (const std::string& input : options.inputs) {
    if (input == kStandardInput && options.output.empty()) return usage("标准输入 (-) 需要用 -o 指定输出文件");
  }
  options.choices = {Utf16(vol), Utf16(per), Utf16(spd), Utf16(pit)};
  // count tells an absent --token from an empty one: "--token ''" still sets an empty token.
  if (tokenOption->count() > 0) options.token = Utf16(token);
  options.jobs = jobs;
  return options;
}

}  // namespace quillora
