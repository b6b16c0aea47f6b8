// A long text's file on a disk that fills up while its pieces come: the
// synthesis ends there with the system's reason, and no half-written file is
// left.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "synthesis/LongSynthesis.h"
#include "tests/support/faults/FailingCalls.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/sound/Mp3Frames.h"

namespace quillora {
namespace {

using LongTextWriteFault = ScratchFolderTest;

TEST_F(LongTextWriteFault, AFullDiskEndsTheSynthesisAndLeavesNoFile) {
  std::optional<faults::ArmedFault> fault;
  std::size_t sent = 0;
  LongSynthesisSettings settings;
  settings.route = {{"tsn.example.test", 443}, {}, {}};
  settings.send = [&](const http::Route&, const http::BodyLimitFor&, std::string_view) -> http::Outcome {
    // Two pieces are in the file when the disk fills up.
    if (++sent == 3) fault.emplace(faults::Fault{faults::Call::Write, ENOSPC, 10});
    return http::Reply{200, "audio/mp3", Frame(kMpeg2Layer3Mono) + Frame(kMpeg2Layer3Mono)};
  };
  settings.audioPath = folder_ / "joined.mp3";
  settings.post = [](std::function<void()> call) { call(); };
  std::promise<LongSynthesisEnd> ended;
  const LongSynthesis synthesis(
      {"a", "b", "c", "d", "e"}, std::move(settings),
      {[](const PieceStarting&) {}, [](PieceCame) {}, [&ended](const LongSynthesisEnd& end) { ended.set_value(end); }});
  const LongSynthesisEnd end = ended.get_future().get();

  ASSERT_TRUE(fault && fault->Hit());
  ASSERT_TRUE(std::holds_alternative<WriteFailure>(end.outcome));
  const WriteFailure& failure = std::get<WriteFailure>(end.outcome);
  EXPECT_EQ(failure.path, folder_ / "joined.mp3");
  EXPECT_EQ(failure.error, std::errc::no_space_on_device);
  EXPECT_EQ(end.piecesWritten, 0u);
  EXPECT_EQ(sent, 3u) << "no request after the failure";
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

}  // namespace
}  // namespace quillora
