// quillora-say as a user runs it, against the loopback fake of the service:
// batches, standard input, each exit status, Ctrl-C, the token shared with
// the window through set.dat, and progress only for a terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage/Utf.h"
#include "platform/clock/Clock.h"
#include "platform/protect/ProgramProtector.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/pki/TestPki.h"
#include "tests/support/sound/Mp3Frames.h"
#include "tests/support/wire/FakeService.h"
#include "token/TokenCache.h"
#include "ui/textinput/MemoCapacity.h"

extern char** environ;

namespace quillora {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Utf16LeWithBom(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// 你好，世界。 as Chinese Windows writes it.
constexpr char kGb18030Bytes[] = "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\xA1\xA3";
constexpr char16_t kGb18030Text[] = u"你好，世界。";

// Sentences without spaces, so that the pieces put together are the text.
std::u16string LongText(std::size_t characters) {
  std::u16string text;
  for (int sentence = 1; text.size() < characters; ++sentence) {
    const std::string number = std::to_string(sentence);
    text += u"第" + std::u16string(number.begin(), number.end()) + u"句话说的是今天的天气很好。";
  }
  text.resize(characters);
  return text;
}

std::string AudioReply(const std::string& audio) {
  return "HTTP/1.1 200 OK\r\nContent-Type: audio/mp3\r\nContent-Length: " + std::to_string(audio.size()) + "\r\n\r\n" +
         audio;
}

std::string JsonReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

std::string Joined(const std::vector<std::u16string>& texts) {
  std::u16string joined;
  for (const std::u16string& text : texts) joined += text;
  return ToUtf8(joined);
}

std::set<std::string> Listing(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Audio of its own for each of the service's answers, in the order of its
// connections: ten frames filled with a byte of the answer's own, so that the
// file shows which answer each piece holds.
std::vector<std::string> AnswersAudio(std::size_t answers) {
  std::vector<std::string> audio(answers);
  for (std::size_t answer = 0; answer < answers; ++answer) {
    for (int frame = 0; frame < 10; ++frame)
      audio[answer] += Frame(kMpeg2Layer3Mono, static_cast<char>(1 + answer % 250));
  }
  return audio;
}

// The pieces of the text the service read, in the text's order, each with
// the last of its connections: the one it answered with audio.
std::vector<std::pair<std::u16string, std::size_t>> PiecesRead(const std::vector<std::u16string>& texts,
                                                               const std::u16string& text) {
  std::map<std::u16string, std::size_t> last;
  for (std::size_t connection = 0; connection < texts.size(); ++connection) last[texts[connection]] = connection;
  std::vector<std::pair<std::u16string, std::size_t>> pieces(last.begin(), last.end());
  std::sort(pieces.begin(), pieces.end(),
            [&](const auto& one, const auto& other) { return text.find(one.first) < text.find(other.first); });
  return pieces;
}

struct Ran {
  int status = -1;  // the exit code, or 128 + the signal that ended it
  std::string out, err;
  std::uint64_t inputTaken = 0;  // of RunHow::pipedBytes
};

enum class ErrorStream { Pipe, Terminal };

struct RunHow {
  std::string input;  // standard input's bytes
  ErrorStream err = ErrorStream::Pipe;
  // Called while the program runs, until it returns true.
  std::function<bool(pid_t)> during;
  // When not 0, standard input is instead a pipe fed lines of "y", as yes(1)
  // feeds one, until the program has taken this many bytes or stops reading.
  std::uint64_t pipedBytes = 0;
};

// Feeds the pipe as RunHow::pipedBytes says, on a thread of its own; how much
// went in, once the program has ended.
class PipeFeeder {
 public:
  PipeFeeder(int fd, std::uint64_t most)
      : thread_([this, fd, most] {
          // A reader gone is told by EPIPE on this thread alone.
          sigset_t pipeSignal;
          ::sigemptyset(&pipeSignal);
          ::sigaddset(&pipeSignal, SIGPIPE);
          ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
          std::string lines;
          for (int line = 0; line < 32768; ++line) lines += "y\n";
          while (taken_ < most) {
            const ssize_t written = ::write(fd, lines.data(), std::min<std::uint64_t>(lines.size(), most - taken_));
            if (written <= 0) break;
            taken_ += static_cast<std::uint64_t>(written);
          }
          ::close(fd);
        }) {}

  std::uint64_t Taken() {
    thread_.join();
    return taken_;
  }

 private:
  std::uint64_t taken_ = 0;
  std::thread thread_;
};

class SayProgramTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    program_ = folder_ / "program";
    book_ = folder_ / "book";
    run_ = folder_ / "run";
    temporaries_ = folder_ / "tmp";
    for (const auto& folder : {program_, book_, run_, temporaries_}) std::filesystem::create_directory(folder);
    // A copy of its own, whose folder is this test's: Config.ini and set.dat there.
    std::filesystem::copy_file(QUILLORA_SAY_TEST_COPY, program_ / "quillora-say");
    std::filesystem::copy_file(wire::TestPki::Shared().CaFile(), QUILLORA_SAY_AUTHORITY,
                               std::filesystem::copy_options::overwrite_existing);
    audio_ = ReadFile(std::filesystem::path(QUILLORA_FIXTURES) / "hello.mp3");
  }

  static wire::ServiceSettings At(std::uint16_t port) {
    wire::ServiceSettings settings;
    settings.port = port;
    return settings;
  }

  // Answering several requests at once, as the program sends them (-j).
  wire::FakeService SynthesisService(std::string reply, std::chrono::milliseconds delay = 0ms) {
    wire::ServiceSettings settings = At(QUILLORA_SAY_SYNTHESIS_PORT);
    settings.concurrentConnections = true;
    return wire::FakeService(settings, wire::ReplyScript{std::move(reply), delay});
  }

  // Answering one request a second, the rest refused with its rate limit.
  static wire::FakeService OneRequestASecond(const std::vector<std::string>& audio) {
    wire::ServiceSettings settings = At(QUILLORA_SAY_SYNTHESIS_PORT);
    settings.concurrentConnections = true;
    settings.requestsPerSecond = 1;
    std::vector<wire::ReplyScript> replies;
    for (const std::string& answer : audio) replies.push_back({AudioReply(answer)});
    return wire::FakeService(settings, std::move(replies));
  }

  Ran Run(std::vector<std::string> arguments, const RunHow& how = {}) {
    const std::filesystem::path in = run_ / "in", out = run_ / "out", err = run_ / "err";
    WriteFile(in, how.input);
    int master = -1, slave = -1;
    if (how.err == ErrorStream::Terminal) {
      EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    }

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    int pipe[2] = {-1, -1};
    if (how.pipedBytes > 0) {
      EXPECT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
      ::posix_spawn_file_actions_adddup2(&actions, pipe[0], 0);
    } else {
      ::posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    }
    ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (slave >= 0) {
      ::posix_spawn_file_actions_adddup2(&actions, slave, 2);
    } else {
      ::posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    const std::string path = (program_ / "quillora-say").string();
    arguments.insert(arguments.begin(), path);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The system's folder for temporary files is the test's own.
    std::vector<std::string> environment{"TMPDIR=" + temporaries_.string()};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (!std::string_view(*variable).starts_with("TMPDIR=")) environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    if (slave >= 0) ::close(slave);
    std::optional<PipeFeeder> feeder;
    if (how.pipedBytes > 0) {
      ::close(pipe[0]);
      feeder.emplace(pipe[1], how.pipedBytes);
    }

    Ran ran;
    bool duringDone = !how.during;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ADD_FAILURE() << "quillora-say did not end";
      }
      if (!duringDone) duringDone = how.during(pid);
      if (master >= 0) {
        pollfd waiting{master, POLLIN, 0};
        char chunk[4096];
        if (::poll(&waiting, 1, 20) == 1) {
          const ssize_t got = ::read(master, chunk, sizeof chunk);
          if (got > 0) ran.err.append(chunk, static_cast<std::size_t>(got));
        }
      } else {
        std::this_thread::sleep_for(10ms);
      }
    }
    if (master >= 0) {
      char chunk[4096];
      ssize_t got = 0;
      while ((got = ::read(master, chunk, sizeof chunk)) > 0) ran.err.append(chunk, static_cast<std::size_t>(got));
      ::close(master);
    } else {
      ran.err = ReadFile(err);
    }
    ran.out = ReadFile(out);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (feeder) ran.inputTaken = feeder->Taken();
    return ran;
  }

  std::string Book(const std::string& name) const { return (book_ / name).string(); }

  // A run with a token given, against a service that answers each request
  // with the reply; requests counts what reached it.
  struct ServedRun {
    Ran ran;
    std::size_t requests = 0;
  };
  ServedRun RunServed(const std::string& reply, const std::vector<std::string>& given) {
    wire::FakeService service = SynthesisService(reply);
    std::vector<std::string> arguments{"--token", "t"};
    arguments.insert(arguments.end(), given.begin(), given.end());
    ServedRun served{Run(arguments)};
    service.Stop();
    served.requests = service.Requests().size();
    return served;
  }

  std::filesystem::path program_, book_, run_, temporaries_;
  std::string audio_;
};

TEST_F(SayProgramTest, ABatchOfThreeFilesBecomesMp3AndSrtBesideThem) {
  const std::u16string utf16Text = u"第一章。春眠不觉晓，处处闻啼鸟。";
  const std::u16string longText = LongText(20000);
  WriteFile(book_ / "one.txt", Utf16LeWithBom(utf16Text));
  WriteFile(book_ / "two.txt", kGb18030Bytes);
  WriteFile(book_ / "three.txt", "\xEF\xBB\xBF" + ToUtf8(longText));
  wire::FakeService service = SynthesisService(AudioReply(audio_));

  const Ran ran = Run({"--token", "t", "--srt", Book("one.txt"), Book("two.txt"), Book("three.txt")});
  service.Stop();

  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  const std::vector<std::u16string> texts = service.ReadTexts();
  ASSERT_GT(texts.size(), 100u) << "the long file is spoken in pieces";
  EXPECT_EQ(ToUtf8(texts[0]), ToUtf8(utf16Text));
  EXPECT_EQ(ToUtf8(texts[1]), ToUtf8(kGb18030Text));
  // With several requests in flight they reach the service in any order.
  std::vector<std::u16string> pieces(texts.begin() + 2, texts.end());
  std::sort(pieces.begin(), pieces.end(), [&](const std::u16string& one, const std::u16string& other) {
    return longText.find(one) < longText.find(other);
  });
  EXPECT_TRUE(Joined(pieces) == ToUtf8(longText)) << "the pieces put together are the text";
  EXPECT_EQ(Listing(book_), (std::set<std::string>{"one.txt", "one.mp3", "one.srt", "two.txt", "two.mp3", "two.srt",
                                                   "three.txt", "three.mp3", "three.srt"}))
      << "no temporary is left";
  // A text of one request is spoken as the pieces of a long one are: its
  // reply's frames after the file's header frame.
  EXPECT_TRUE(ReadFile(book_ / "one.mp3").ends_with(audio_));
  EXPECT_TRUE(ReadFile(book_ / "two.mp3").ends_with(audio_));
  EXPECT_GT(ReadFile(book_ / "three.mp3").size(), audio_.size() * (texts.size() - 2) / 2);

  const std::string srt = ReadFile(book_ / "two.srt");
  EXPECT_THAT(srt, HasSubstr("00:00:00,000 --> "));
  EXPECT_THAT(srt, HasSubstr(ToUtf8(kGb18030Text).substr(0, 6)));
  const std::string longSrt = ReadFile(book_ / "three.srt");
  std::size_t cues = 0;
  for (std::size_t at = longSrt.find(" --> "); at != std::string::npos; at = longSrt.find(" --> ", at + 1)) ++cues;
  EXPECT_GE(cues, texts.size() - 2) << "each piece begins a cue of its own";
}

TEST_F(SayProgramTest, StandardInputGoesWhereMinusOSays) {
  wire::FakeService service = SynthesisService(AudioReply(audio_));
  RunHow how;
  how.input = kGb18030Bytes;
  const Ran ran = Run({"--token", "t", "-o", Book("out.mp3"), "--lrc", "-"}, how);
  service.Stop();

  EXPECT_EQ(ran.status, 0) << ran.err;
  ASSERT_EQ(service.ReadTexts().size(), 1u);
  EXPECT_EQ(ToUtf8(service.ReadTexts()[0]), ToUtf8(kGb18030Text));
  EXPECT_TRUE(ReadFile(book_ / "out.mp3").ends_with(audio_));
  EXPECT_THAT(ReadFile(book_ / "out.lrc"), HasSubstr("[00:00.00]"));
}

TEST_F(SayProgramTest, AMissingFileAmongGoodOnesEndsWithTwoAfterTheOthers) {
  WriteFile(book_ / "a.txt", "first");
  WriteFile(book_ / "c.txt", "third");
  wire::FakeService service = SynthesisService(AudioReply(audio_));
  const Ran ran = Run({"--token", "t", Book("a.txt"), Book("missing.txt"), Book("c.txt")});
  service.Stop();

  EXPECT_EQ(ran.status, 2);
  EXPECT_THAT(ran.err, HasSubstr("missing.txt"));
  EXPECT_EQ(Listing(book_), (std::set<std::string>{"a.txt", "a.mp3", "c.txt", "c.mp3"}));
}

// Against a service that answers one request a second, most of eight sent at
// once are refused; their retries take turns, and the run ends with every
// piece's audio in the text's order.
TEST_F(SayProgramTest, EightJobsAgainstOneRequestASecondEndWithTheWholeText) {
  const std::u16string text = LongText(950);
  WriteFile(book_ / "long.txt", ToUtf8(text));
  const std::vector<std::string> audio = AnswersAudio(100);
  wire::FakeService service = OneRequestASecond(audio);
  const Ran ran = Run({"--token", "t", "-j", "8", Book("long.txt")});
  service.Stop();

  EXPECT_EQ(ran.status, 0) << ran.err;
  const std::vector<std::u16string> texts = service.ReadTexts();
  const auto pieces = PiecesRead(texts, text);
  ASSERT_EQ(pieces.size(), 9u);
  EXPECT_GT(texts.size(), pieces.size()) << "the service refused some";
  std::u16string read;
  std::string inOrder;
  for (const auto& [piece, connection] : pieces) {
    read += piece;
    inOrder += audio.at(connection);
  }
  EXPECT_TRUE(ToUtf8(read) == ToUtf8(text)) << "every piece read";
  const std::string mp3 = ReadFile(book_ / "long.mp3");
  ASSERT_TRUE(mp3.ends_with(inOrder));
  EXPECT_LT(mp3.size() - inOrder.size(), audio[0].size()) << "a header frame before the pieces, nothing else";
}

// A file of one request is tried again as a piece of a long text is: after
// a dropped connection, and against a service that answers one request a
// second.
TEST_F(SayProgramTest, AShortFileIsTriedAgainAfterADroppedConnection) {
  WriteFile(book_ / "a.txt", "你好。");
  wire::FakeService service(
      At(QUILLORA_SAY_SYNTHESIS_PORT),
      {wire::ReplyScript{std::string(), 0ms, 0, 0ms, wire::AfterReply::Reset}, wire::ReplyScript{AudioReply(audio_)}});
  const Ran ran = Run({"--token", "t", Book("a.txt")});
  service.Stop();

  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(service.Requests().size(), 2u);
  EXPECT_TRUE(ReadFile(book_ / "a.mp3").ends_with(audio_));
}

TEST_F(SayProgramTest, SixShortFilesAgainstOneRequestASecondAreAllWritten) {
  std::vector<std::string> arguments{"--token", "t"};
  std::set<std::string> listing;
  for (int file = 1; file <= 6; ++file) {
    const std::string name = "f" + std::to_string(file);
    WriteFile(book_ / (name + ".txt"), "第" + std::to_string(file) + "个文件。");
    arguments.push_back(Book(name + ".txt"));
    listing.insert({name + ".txt", name + ".mp3"});
  }
  wire::FakeService service = OneRequestASecond({audio_});
  const Ran ran = Run(arguments);
  service.Stop();

  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(Listing(book_), listing);
  EXPECT_GT(service.Requests().size(), 6u) << "the service refused some";
  for (int file = 1; file <= 6; ++file) {
    EXPECT_TRUE(ReadFile(book_ / ("f" + std::to_string(file) + ".mp3")).ends_with(audio_)) << file;
  }
}

TEST_F(SayProgramTest, WithoutTokenOrCredentialsItEndsWithThreeSayingWhatToDo) {
  WriteFile(book_ / "a.txt", "text");
  wire::FakeService service = SynthesisService(AudioReply(audio_));
  const Ran ran = Run({Book("a.txt")});
  service.Stop();

  EXPECT_EQ(ran.status, 3);
  EXPECT_THAT(ran.err, HasSubstr("--token"));
  EXPECT_THAT(ran.err, HasSubstr((program_ / "Config.ini").string()));
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_EQ(Listing(book_), std::set<std::string>{"a.txt"});
}

TEST_F(SayProgramTest, ARefusalEndsWithFiveShowingTheServiceError) {
  WriteFile(book_ / "a.txt", "text");
  wire::FakeService service =
      SynthesisService(JsonReply(R"({"err_no":502,"err_msg":"access token invalid or no longer valid","sn":"1"})"));
  const Ran ran = Run({"--token", "expired", Book("a.txt")});
  service.Stop();

  EXPECT_EQ(ran.status, 5);
  EXPECT_THAT(ran.err, HasSubstr("502: access token invalid or no longer valid"));
  EXPECT_EQ(Listing(book_), std::set<std::string>{"a.txt"}) << "no output, no temporary";
}

TEST_F(SayProgramTest, CtrlCDuringALongFileEndsAtOnceLeavingNothing) {
  WriteFile(book_ / "long.txt", ToUtf8(LongText(20000)));
  wire::FakeService service = SynthesisService(AudioReply(audio_), 300ms);
  RunHow how;
  bool interrupted = false;
  how.during = [&](pid_t pid) {
    // Some pieces are in the temporary file by now.
    if (service.Requests().size() < 4) return false;
    ::kill(pid, SIGINT);
    interrupted = true;
    return true;
  };
  const Ran ran = Run({"--token", "t", "--srt", Book("long.txt")}, how);
  service.Stop();

  EXPECT_TRUE(interrupted);
  EXPECT_EQ(ran.status, 130);
  EXPECT_LT(service.Requests().size(), 10u) << "it ended at once";
  EXPECT_EQ(Listing(book_), std::set<std::string>{"long.txt"}) << "no output, no temporary";
}

// Outputs that would replace an input of the run, or each other, are refused
// before any request, every file left as it was.
TEST_F(SayProgramTest, AnOutputThatWouldReplaceAnInputOrAnotherOutputIsRefused) {
  WriteFile(book_ / "a.mp3", "text named as audio");
  WriteFile(book_ / "b.txt", "text");
  WriteFile(book_ / "b.md", "text");
  WriteFile(book_ / "c.srt", "text named as subtitles");
  const std::set<std::string> given{"a.mp3", "b.txt", "b.md", "c.srt"};
  for (const std::vector<std::string>& inputs :
       {std::vector<std::string>{Book("a.mp3")}, std::vector<std::string>{Book("b.txt"), Book("b.md")},
        std::vector<std::string>{"--srt", Book("c.srt")}}) {
    const auto [ran, requests] = RunServed(AudioReply(audio_), inputs);

    EXPECT_EQ(ran.status, 1) << inputs.back();
    EXPECT_THAT(ran.err, HasSubstr("会替换")) << inputs.back();
    EXPECT_EQ(requests, 0u) << inputs.back();
    EXPECT_EQ(Listing(book_), given) << inputs.back();
  }
  EXPECT_EQ(ReadFile(book_ / "a.mp3"), "text named as audio");
}

// Any user can read a process's command line: a token given there is blanked
// once read, in both forms of the option.
TEST_F(SayProgramTest, ATokenOnTheCommandLineIsNotLeftInTheProcessList) {
  WriteFile(book_ / "a.txt", "你好。");
  for (const std::vector<std::string>& given :
       {std::vector<std::string>{"--token", "24.secret-token"}, std::vector<std::string>{"--token=24.secret-token"}}) {
    wire::FakeService service = SynthesisService(AudioReply(audio_), 500ms);
    std::string commandLine;
    RunHow how;
    how.during = [&](pid_t pid) {
      // Its request is on its way: the arguments were read long before.
      if (service.Requests().empty()) return false;
      commandLine = ReadFile(std::filesystem::path("/proc") / std::to_string(pid) / "cmdline");
      return true;
    };
    std::vector<std::string> arguments = given;
    arguments.push_back(Book("a.txt"));
    const Ran ran = Run(arguments, how);
    service.Stop();

    EXPECT_EQ(ran.status, 0) << ran.err;
    ASSERT_THAT(commandLine, HasSubstr("--token"));
    EXPECT_THAT(commandLine, Not(HasSubstr("secret"))) << given[0];
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_THAT(service.Requests()[0], HasSubstr("tok=24.secret-token&")) << "the token itself still goes out";
  }
}

TEST_F(SayProgramTest, ATokenItRequestsIsTheWindowsAndTheWindowsIsItsOwn) {
  const auto protector = ProgramProtector();
  WriteFile(book_ / "a.txt", "text");
  WriteFile(program_ / "Config.ini", "[参数]\r\nAppID=say-app\r\nSecretKey=say-secret\r\n");
  {
    wire::FakeService oauth(At(QUILLORA_SAY_OAUTH_PORT),
                            wire::ReplyScript{JsonReply(R"({"access_token":"24.say-token","expires_in":2592000})")});
    wire::FakeService service = SynthesisService(AudioReply(audio_));
    const Ran ran = Run({Book("a.txt")});
    oauth.Stop();
    service.Stop();
    EXPECT_EQ(ran.status, 0) << ran.err;
    ASSERT_EQ(oauth.Requests().size(), 1u);
    EXPECT_THAT(oauth.Requests()[0], HasSubstr("say-secret"));
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_THAT(service.Requests()[0], HasSubstr("tok=24.say-token&"));
    // What the window restores at its start.
    EXPECT_EQ(LoadTokenCache(program_, SystemClock(), *protector), std::optional<std::u16string>(u"24.say-token"));
  }
  // A token the window stored is used as it is: no request for another.
  std::filesystem::remove(program_ / "Config.ini");
  SaveTokenCache(program_, u"24.window-token", SystemClock(), *protector);
  wire::FakeService oauth(At(QUILLORA_SAY_OAUTH_PORT), wire::ReplyScript{JsonReply("{}")});
  wire::FakeService service = SynthesisService(AudioReply(audio_));
  const Ran ran = Run({Book("a.txt")});
  oauth.Stop();
  service.Stop();
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(oauth.Requests().empty());
  ASSERT_EQ(service.Requests().size(), 1u);
  EXPECT_THAT(service.Requests()[0], HasSubstr("tok=24.window-token&"));
}

// A FIFO's reader hears the MP3 the run would have put in a file, and the
// run ends; the FIFO stays one, and no temporary is left, beside it or in the
// system's folder for temporary files.
TEST_F(SayProgramTest, AFifoOutputIsWrittenIntoForItsReader) {
  WriteFile(book_ / "long.txt", ToUtf8(LongText(20000)));
  const std::filesystem::path fifo = book_ / "listen";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  wire::FakeService service = SynthesisService(AudioReply(audio_));
  const Ran toFile = Run({"--token", "t", "-o", Book("file.mp3"), Book("long.txt")});
  ASSERT_EQ(toFile.status, 0) << toFile.err;

  // Holds the FIFO open, so that a reader left waiting can be let go.
  const int held = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::future<std::string> heard = std::async(std::launch::async, [&fifo] { return ReadFile(fifo); });
  const Ran ran = Run({"--token", "t", "-o", fifo.string(), "--srt", Book("long.txt")});
  service.Stop();
  if (heard.wait_for(0s) != std::future_status::ready) {
    ::close(::open(("/proc/self/fd/" + std::to_string(held)).c_str(), O_WRONLY | O_CLOEXEC));
  }
  const std::string audio = heard.get();
  ::close(held);

  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(audio == ReadFile(book_ / "file.mp3")) << audio.size() << " bytes heard";
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
  EXPECT_THAT(ReadFile(book_ / "listen.srt"), HasSubstr(" --> ")) << "the subtitles go beside it as ever";
  EXPECT_EQ(Listing(book_), (std::set<std::string>{"long.txt", "file.mp3", "listen", "listen.srt"}));
  EXPECT_EQ(Listing(temporaries_), std::set<std::string>{});
}

// /dev/stdout is such a link: what it names is written where it stands, the
// link kept.
TEST_F(SayProgramTest, StandardOutputNamedByALinkIsWrittenWhereItStands) {
  WriteFile(book_ / "a.txt", "你好。");
  std::filesystem::create_symlink("/proc/self/fd/1", book_ / "out.mp3");
  wire::FakeService service = SynthesisService(AudioReply(audio_));
  const Ran ran = Run({"--token", "t", "-o", Book("out.mp3"), Book("a.txt")});
  service.Stop();

  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(ran.out.ends_with(audio_)) << ran.out.size() << " bytes on standard output";
  EXPECT_TRUE(std::filesystem::is_symlink(book_ / "out.mp3"));
  EXPECT_EQ(Listing(book_), (std::set<std::string>{"a.txt", "out.mp3"}));
  EXPECT_EQ(Listing(temporaries_), std::set<std::string>{});
}

// A folder or a socket can be neither replaced nor written into: the run is
// refused before any request, every file left as it was.
TEST_F(SayProgramTest, AnOutputThatIsNeitherAFileNorAStreamIsRefused) {
  WriteFile(book_ / "a.txt", "text");
  std::filesystem::create_directory(book_ / "folder.mp3");
  std::filesystem::create_directory(book_ / "b.srt");
  const std::filesystem::path socketPath = book_ / "s.mp3";
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::set<std::string> given = Listing(book_);
  for (const std::vector<std::string>& outputs :
       {std::vector<std::string>{"-o", Book("folder.mp3"), Book("a.txt")},
        std::vector<std::string>{"-o", Book("s.mp3"), Book("a.txt")},
        std::vector<std::string>{"--srt", "-o", Book("b.mp3"), Book("a.txt")}}) {
    const auto [ran, requests] = RunServed(AudioReply(audio_), outputs);

    EXPECT_EQ(ran.status, 1) << outputs[outputs.size() - 2];
    EXPECT_THAT(ran.err, HasSubstr("既不是普通文件")) << outputs[outputs.size() - 2];
    EXPECT_EQ(requests, 0u) << outputs[outputs.size() - 2];
    EXPECT_EQ(Listing(book_), given) << outputs[outputs.size() - 2];
  }
  ::close(listening);
}

struct TooLongCase {
  const char* what;
  bool piped;  // else a file by name
};

class SayTooLongTest : public SayProgramTest, public ::testing::WithParamInterface<TooLongCase> {};

// A text the window could not take is refused with status 2 in the program's
// words; standard input, even one without end, is read no further than a
// file that could fit.
TEST_P(SayTooLongTest, EndsWithTwoAtTheLimitOfAFile) {
  constexpr std::uint64_t kLargestFittingFile = 4 * std::uint64_t{kMemoCapacity} + 3;
  RunHow how;
  std::string input = "-";
  if (GetParam().piped) {
    how.pipedBytes = 3 * kLargestFittingFile;
  } else {
    WriteFile(book_ / "big.txt", std::string(kLargestFittingFile + 1, 'y'));
    input = Book("big.txt");
  }
  wire::FakeService service = SynthesisService(AudioReply(audio_));
  const Ran ran = Run({"--token", "t", "-o", Book("big.mp3"), input}, how);
  service.Stop();

  EXPECT_EQ(ran.status, 2);
  EXPECT_THAT(ran.err, HasSubstr("文本太长"));
  EXPECT_THAT(ran.err, Not(HasSubstr("memo")));
  EXPECT_TRUE(service.Requests().empty());
  if (GetParam().piped) {
    // What a reader's chunk and the pipe's buffer hold besides.
    EXPECT_LT(ran.inputTaken, kLargestFittingFile + (1u << 20)) << "standard input was read to its end";
  }
  EXPECT_FALSE(std::filesystem::exists(book_ / "big.mp3"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, SayTooLongTest,
                         ::testing::Values(TooLongCase{"FileByName", false},
                                           TooLongCase{"StandardInputWithoutEnd", true}),
                         [](const auto& info) { return std::string(info.param.what); });

// The service answered, but with nothing that plays: a status of its own,
// not the service's refusal.
TEST_F(SayProgramTest, UnusableAudioEndsWithSevenOfItsOwn) {
  WriteFile(book_ / "long.txt", ToUtf8(LongText(20000)));
  WriteFile(book_ / "short.txt", "你好。");
  const std::string notAudio = ReadFile(std::filesystem::path(QUILLORA_FIXTURES) / "not-audio.mp3");
  for (const std::vector<std::string>& given :
       {std::vector<std::string>{Book("long.txt")}, std::vector<std::string>{"--srt", Book("short.txt")}}) {
    const Ran ran = RunServed(AudioReply(notAudio), given).ran;

    EXPECT_EQ(ran.status, 7) << given.back();
    EXPECT_THAT(ran.err, HasSubstr("音频无法使用")) << given.back();
    EXPECT_EQ(Listing(book_), (std::set<std::string>{"long.txt", "short.txt"})) << given.back();
  }
}

// As the window's exports: a new output's permissions come from the umask,
// an existing one's stay its own.
TEST_F(SayProgramTest, OutputsFollowTheUmaskOrKeepTheirMode) {
  struct Case {
    mode_t umask;
    std::optional<mode_t> existing;
    mode_t written;
  };
  WriteFile(book_ / "a.txt", "你好。");
  for (const Case& c : {Case{022, std::nullopt, 0644}, Case{027, std::nullopt, 0640}, Case{022, 0604, 0604}}) {
    for (const char* output : {"a.mp3", "a.srt"}) {
      std::filesystem::remove(book_ / output);
      if (c.existing) {
        WriteFile(book_ / output, "old");
        ::chmod((book_ / output).c_str(), *c.existing);
      }
    }
    wire::FakeService service = SynthesisService(AudioReply(audio_));
    const mode_t previous = ::umask(c.umask);
    const Ran ran = Run({"--token", "t", "--srt", Book("a.txt")});
    ::umask(previous);
    service.Stop();

    EXPECT_EQ(ran.status, 0) << ran.err;
    for (const char* output : {"a.mp3", "a.srt"}) {
      struct stat status {};
      ASSERT_EQ(::stat((book_ / output).c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, c.written) << output << " under umask " << std::oct << c.umask;
    }
  }
}

// Names each case of the tables below in test listings rather than its bytes.
template <class Case>
requires requires(const Case& which) { which.what; }
void PrintTo(const Case& which, std::ostream* out) { *out << which.what; }

struct FailureCase {
  const char* what;
  bool serviceRuns;
  std::vector<std::string> arguments;  // "a.txt" holds a text, "empty.txt" none
  int status;
  const char* said;
};

class SayFailureTest : public SayProgramTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SayFailureTest, EachFailureEndsWithItsStatusLeavingNoFile) {
  const FailureCase& failure = GetParam();
  WriteFile(book_ / "a.txt", "text");
  WriteFile(book_ / "empty.txt", "");
  std::vector<std::string> arguments = {"--token", "t"};
  for (const std::string& argument : failure.arguments) {
    arguments.push_back(argument.find('.') != std::string::npos ? Book(argument) : argument);
  }
  std::optional<wire::FakeService> service;
  if (failure.serviceRuns) service.emplace(At(QUILLORA_SAY_SYNTHESIS_PORT), wire::ReplyScript{AudioReply(audio_)});
  const Ran ran = Run(arguments);
  if (service) service->Stop();

  EXPECT_EQ(ran.status, failure.status);
  EXPECT_THAT(ran.err, HasSubstr(failure.said));
  EXPECT_EQ(Listing(book_), (std::set<std::string>{"a.txt", "empty.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SayFailureTest,
                         ::testing::Values(FailureCase{"EmptyText", true, {"empty.txt"}, 2, "empty.txt"},
                                           FailureCase{"NoServiceListening", false, {"a.txt"}, 4, "网络出错!"},
                                           FailureCase{"OutputFolderMissing",
                                                       true,
                                                       {"-o", "gone/a.mp3", "a.txt"},
                                                       6,
                                                       "gone/a.mp3: No such file or directory"}),
                         [](const auto& info) { return std::string(info.param.what); });

struct ProgressCase {
  const char* what;
  ErrorStream err;
  bool quiet;
  bool shown;
};

class SayProgressTest : public SayProgramTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(SayProgressTest, ProgressIsShownOnATerminalOnly) {
  const ProgressCase& progress = GetParam();
  const std::u16string text = LongText(600);
  WriteFile(book_ / "a.txt", ToUtf8(text));
  wire::FakeService service = SynthesisService(AudioReply(audio_));
  RunHow how;
  how.err = progress.err;
  std::vector<std::string> arguments = {"--token", "t", Book("a.txt")};
  if (progress.quiet) arguments.insert(arguments.begin(), "--quiet");
  const Ran ran = Run(arguments, how);
  service.Stop();

  EXPECT_EQ(ran.status, 0) << ran.err;
  const std::size_t pieces = service.Requests().size();
  ASSERT_GT(pieces, 2u);
  const std::string last = std::to_string(pieces) + "/" + std::to_string(pieces) + " 段";
  if (progress.shown) {
    EXPECT_THAT(ran.err, HasSubstr("\r" + Book("a.txt") + "  1/" + std::to_string(pieces) + " 段"));
    EXPECT_THAT(ran.err, HasSubstr("剩余约"));
    EXPECT_THAT(ran.err, HasSubstr(last));
  } else {
    EXPECT_EQ(ran.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, SayProgressTest,
                         ::testing::Values(ProgressCase{"Terminal", ErrorStream::Terminal, false, true},
                                           ProgressCase{"TerminalQuiet", ErrorStream::Terminal, true, false},
                                           ProgressCase{"Pipe", ErrorStream::Pipe, false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

struct UsageCase {
  const char* what;
  std::vector<std::string> arguments;
  int status;
  const char* said;  // on standard output for 0, else on standard error
};

class SayUsageTest : public SayProgramTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(SayUsageTest, TheCommandLineIsCheckedBeforeAnyRequest) {
  const UsageCase& usage = GetParam();
  WriteFile(book_ / "a.txt", "text");
  WriteFile(book_ / "b.txt", "text");
  std::vector<std::string> arguments;
  for (const std::string& argument : usage.arguments) {
    arguments.push_back(argument.ends_with(".txt") ? Book(argument) : argument);
  }
  wire::FakeService service = SynthesisService(AudioReply(audio_));
  const Ran ran = Run(arguments);
  service.Stop();

  EXPECT_EQ(ran.status, usage.status);
  EXPECT_THAT(usage.status == 0 ? ran.out : ran.err, HasSubstr(usage.said));
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_EQ(Listing(book_), (std::set<std::string>{"a.txt", "b.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SayUsageTest,
    ::testing::Values(UsageCase{"Help", {"--help"}, 0, "130  被 Ctrl-C 中断"},
                      UsageCase{"HelpListsUnusableAudio", {"--help"}, 0, "7    服务返回的音频无法使用"},
                      UsageCase{"HelpListsTheLists", {"--help"}, 0, "--volume"},
                      UsageCase{"NoFile", {"--token", "t"}, 1, "FILE"},
                      UsageCase{"SpeedOffTheList", {"--token", "t", "--speed", "10", "a.txt"}, 1, "--speed"},
                      UsageCase{"VoiceOffTheList", {"--token", "t", "--voice", "2", "a.txt"}, 1, "--voice"},
                      UsageCase{"TooManyJobs", {"--token", "t", "-j", "9", "a.txt"}, 1, "--jobs"},
                      UsageCase{"OutputForTwo", {"--token", "t", "-o", "x.mp3", "a.txt", "b.txt"}, 1, "-o"},
                      UsageCase{"StandardInputWithoutOutput", {"--token", "t", "-"}, 1, "-o"},
                      UsageCase{"UnknownOption", {"--token", "t", "--fast", "a.txt"}, 1, "--fast"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
