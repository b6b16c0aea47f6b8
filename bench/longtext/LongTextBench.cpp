// A long text through the real handler: a loaded text of 20,000 characters,
// Button2Click against the fake service that reads requests as the speech
// service documents them and takes kServiceTime to answer each, as a real
// synthesis does. The handler's time, less its kWaitBeforePlaying, against the
// fake's own time (requests × kServiceTime): what cutting, joining and the
// window's passes between pieces add.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "bench/support/EndOfRun.h"
#include "bench/support/OffscreenApplication.h"
#include "bench/support/SampleText.h"
#include "platform/codepage/Utf.h"
#include "tests/support/wire/FakeService.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/Unit1.h"

namespace quillora::bench {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kTextLength = 20000;
constexpr auto kServiceTime = 200ms;
constexpr double kGoal = 1.1;

int Run() {
  OffscreenApplication();
  wire::ServiceSettings settings;
  settings.speechServiceLimits = true;
  // Real MP3 frames for the join to walk.
  std::ifstream fixture(QUILLORA_FIXTURES "/hello.mp3", std::ios::binary);
  const std::string audio((std::istreambuf_iterator<char>(fixture)), std::istreambuf_iterator<char>());
  const std::string reply = testing::HttpReply("200 OK", "audio/mp3", audio);
  wire::FakeService service(settings, wire::ReplyScript{reply, kServiceTime});

  testing::FakeWorld world;
  world.endpointOfSynthesis = service.Address();
  world.tls = service.Trust();
  TForm1 form(world.MakeServices());
  form.show();
  testing::Control<QLineEdit>(form, "Edit_Token")->setText(QStringLiteral("24.token"));

  // Loaded as a user loads it: 导入文本 and a UTF-8 file.
  const QString file = world.FilePath(QStringLiteral("long.txt"));
  std::ofstream(file.toStdString(), std::ios::binary) << ToUtf8(MixedText(kTextLength));
  world.prompts->fileAnswers = {file};
  testing::Click(form, "Button5");

  const auto started = std::chrono::steady_clock::now();
  testing::Click(form, "Button2");
  const auto handler = std::chrono::steady_clock::now() - started - kWaitBeforePlaying;

  const std::size_t requests = service.Requests().size();
  const bool refused = !world.prompts->messages.isEmpty() || !world.prompts->errors.isEmpty();
  const bool played = world.playerEvents.size() == 2;
  if (refused || !played) {
    std::fprintf(stderr, "the synthesis did not play: %s\n",
                 qPrintable((world.prompts->messages + world.prompts->errors).join(u'|')));
    return 1;
  }
  const double fake = std::chrono::duration<double>(kServiceTime).count() * static_cast<double>(requests);
  const double total = std::chrono::duration<double>(handler).count();
  const double ratio = total / fake;
  std::printf("%zu characters in %zu requests: %.2f s against the fake's %.2f s, ratio %.3f, goal %.2f %s\n",
              kTextLength, requests, total, fake, ratio, kGoal, ratio <= kGoal ? "met" : "MISSED");
  std::fflush(stdout);
  form.close();
  return 0;
}

}  // namespace

}  // namespace quillora::bench

int main() {
  const int result = quillora::bench::Run();
  quillora::bench::RunEndOfRunActions();
  return result;
}
