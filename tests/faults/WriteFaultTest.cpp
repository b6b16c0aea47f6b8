// Every writer of a file the program replaces, with each step of the
// replacement failing in turn: the write (at once, or after a short write), the
// flush, the close and the rename. Whichever fails, the old file stays byte for
// byte, the folder holds no temporary file, the user is told of the failure in
// the writer's own words, and the same save goes through once the fault is gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/profile/ProfileFile.h"
#include "platform/protect/UserTextProtector.h"
#include "settings/Credentials.h"
#include "tests/support/faults/FailingCalls.h"
#include "tests/support/files/ScratchFolder.h"
#include "token/TokenCache.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using faults::ArmedFault;
using faults::Call;
using faults::Fault;

struct FaultCase {
  const char* name;
  Fault fault;
  std::u16string reason;  // the system's text for the fault's error
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const FaultCase kFaults[] = {
    {"WriteFails", {Call::Write, ENOSPC, 0}, u"No space left on device"},
    {"WriteFailsAfterAShortWrite", {Call::Write, EFBIG, 4}, u"File too large"},
    {"FlushFails", {Call::Fsync, EIO, 0}, u"Input/output error"},
    {"CloseFails", {Call::Close, EDQUOT, 0}, u"Disk quota exceeded"},
    {"RenameFails", {Call::Rename, EPERM, 0}, u"Operation not permitted"},
};

struct Writer {
  const char* name;
  const char* fileName;  // in the program folder
  std::string oldBytes;
  std::function<void(const fs::path& folder, const TextProtector& protector)> save;
  // What the user is told when saving the file fails for the reason.
  std::function<std::u16string(const fs::path& file, const std::u16string& reason)> error;
};

void PrintTo(const Writer& w, std::ostream* out) { *out << w.name; }

// The profile writer names the file only, whatever the reason.
std::u16string UnableToWrite(const fs::path& file, const std::u16string&) {
  return u"Unable to write to " + file.u16string();
}

const Writer kWriters[] = {
    {"ReplaceFile", "data.bin", "old\0bytes\r\n"s,
     [](const fs::path& folder, const TextProtector&) {
       ReplaceFileAtomically(folder / "data.bin", "the new bytes, more of them");
     },
     [](const fs::path& file, const std::u16string& reason) { return file.u16string() + u": " + reason; }},
    {"ProfileString", "Config.ini", "\xEF\xBB\xBF[参数]\r\nAppID=old id\r\n",
     [](const fs::path& folder, const TextProtector&) {
       WriteProfileString(folder / "Config.ini", u"参数", u"AppID", u"new id");
     },
     UnableToWrite},
    {"Credentials", "Config.ini", "[参数]\r\nAppID=1000001\r\nSecretKey=old secret\r\n",
     [](const fs::path& folder, const TextProtector& protector) {
       SaveCredentials(folder, {u"应用-2", u"new secret"}, protector);
     },
     UnableToWrite},
    {"TokenCache", "set.dat", "token=24.old-token\r\ntime=1700000000\r\n",
     [](const fs::path& folder, const TextProtector& protector) {
       SaveTokenCache(folder, u"24.new-token", SystemClock(), protector);
     },
     [](const fs::path& file, const std::u16string& reason) {
       return u"Cannot create file \"" + file.u16string() + u"\". " + reason;
     }},
};

// The text of the error a save throws; none when it throws none.
std::optional<std::u16string> ErrorOf(const std::function<void()>& save) {
  try {
    save();
  } catch (const UserFacingError& error) {
    return error.message();
  } catch (const std::system_error& error) {
    return FromUtf8(error.what());
  }
  return std::nullopt;
}

class WriteFault : public testing::TestWithParam<std::tuple<Writer, FaultCase>> {
 protected:
  void SetUp() override {
    fs::remove_all(root_);
    fs::create_directories(program_);
    // The key exists before any fault is armed: only the save itself may fail.
    protector_.Protect(u"key made before the fault");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(program_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  const fs::path root_ = fs::temp_directory_path() / ("quillora-write-faults-" + std::to_string(::getpid()));
  const fs::path program_ = root_ / "program";
  const UserTextProtector protector_{root_ / "home" / "key"};
};

TEST_P(WriteFault, LeavesTheOldFileWholeAndNoTemporaryFile) {
  const auto& [writer, fault] = GetParam();
  const fs::path file = program_ / writer.fileName;
  WriteFile(file, writer.oldBytes);
  const auto save = [&] { writer.save(program_, protector_); };

  std::optional<std::u16string> error;
  bool hit = false;
  {
    const ArmedFault armed(fault.fault);
    error = ErrorOf(save);
    hit = armed.Hit();
  }
  EXPECT_TRUE(hit) << "the save never made the call that fails";
  EXPECT_EQ(error, writer.error(file, fault.reason));
  EXPECT_EQ(ReadWholeFile(file), writer.oldBytes);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{writer.fileName});

  // The fault was all that stood in the way, and the failed save left nothing
  // that stands in the way of the next.
  EXPECT_EQ(ErrorOf(save), std::nullopt);
  EXPECT_NE(ReadWholeFile(file), writer.oldBytes);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{writer.fileName});
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFault, testing::Combine(testing::ValuesIn(kWriters), testing::ValuesIn(kFaults)),
                         [](const testing::TestParamInfo<WriteFault::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace quillora
