// How quillora-say ends, for scripts to tell apart.
#pragma once

namespace quillora {

enum class ExitStatus {
  Written = 0,           // every output written
  Usage = 1,             // the command line was wrong, or an output cannot be one
  InputUnreadable = 2,   // an input could not be read (or had no text)
  NoToken = 3,           // no token given, none cached and no credentials
  NetworkFailed = 4,     // a request failed on the way
  ServiceRefused = 5,    // the service answered with an error
  OutputUnwritable = 6,  // an output could not be written
  AudioUnusable = 7,     // the service's audio could not be used
  Interrupted = 130,     // Ctrl-C: 128 + SIGINT, as shells count it
};

// The list --help and the manual page give, one status a line.
inline constexpr char kExitStatusList[] =
    "退出状态:\n"
    "  0    全部写好\n"
    "  1    命令行有误, 或输出文件会替换输入文件, 或是文件夹等不能当作输出的文件\n"
    "  2    有输入文件读不了或没有文本\n"
    "  3    没有token, 也没有凭据 (Config.ini 的 AppID 和 SecretKey)\n"
    "  4    网络出错\n"
    "  5    服务拒绝了请求 (显示其 err_no 和 err_msg)\n"
    "  6    有输出文件写不了\n"
    "  7    服务返回的音频无法使用\n"
    "  130  被 Ctrl-C 中断 (不留输出, 不留临时文件)\n"
    "有几个文件时, 一个失败后继续合成其余的, 以第一个失败的状态退出.\n";

inline int Code(ExitStatus status) { return static_cast<int>(status); }

}  // namespace quillora
