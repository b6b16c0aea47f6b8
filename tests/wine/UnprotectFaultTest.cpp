// CryptUnprotectData failing: a value that can never be read (tampered, or
// another user's or machine's) reads as empty; any other failure may pass, so
// the stored value is kept and the user is told, as on the other systems.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/protect/UserTextProtector.h"
#include "settings/Credentials.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/faults/FailingWin32Calls.h"

namespace quillora {
namespace {

using faults::ArmedWin32Fault;
using faults::Win32Call;

// One error code to inject into CryptUnprotectData, and whether it means the stored value can
// never be read, which decides between reading as empty and throwing.
struct UnprotectFailure {
  const char* name;
  DWORD error;
  bool neverReadable;
};

void PrintTo(const UnprotectFailure& failure, std::ostream* out) { *out << failure.name; }

// The first three errors mean the value can never be read; the other five are failures that may
// pass. The NTE_ codes are HRESULTs, cast to DWORD to fit the error field.
const UnprotectFailure kFailures[] = {
    {"Tampered", ERROR_INVALID_DATA, true},
    {"BadData", static_cast<DWORD>(NTE_BAD_DATA), true},
    {"KeyOfAnotherUser", static_cast<DWORD>(NTE_BAD_KEY_STATE), true},
    {"OutOfMemory", ERROR_NOT_ENOUGH_MEMORY, false},
    {"ProtectionServiceUnreachable", RPC_S_SERVER_UNAVAILABLE, false},
    {"DomainPasswordRefused", ERROR_INVALID_PASSWORD, false},
    {"WouldNeedAPrompt", ERROR_PASSWORD_RESTRICTION, false},
    {"AccessDenied", ERROR_ACCESS_DENIED, false},
};

class UnprotectFails : public ScratchFolderTest, public ::testing::WithParamInterface<UnprotectFailure> {
 protected:
  UserTextProtector Protector() const { return UserTextProtector(folder_ / "user" / "key"); }
};

TEST_P(UnprotectFails, OnlyAValueThatCanNeverBeReadReadsAsEmpty) {
  const std::u16string stored = Protector().Protect(u"the secret");
  // The fault is armed after Protect so only the Unprotect calls meet it; it stays in scope to the
  // end, yet the last Unprotect is expected to succeed, so the test relies on it failing only the
  // first call.
  const ArmedWin32Fault fails({Win32Call::CryptUnprotectData, GetParam().error});
  if (GetParam().neverReadable) {
    EXPECT_EQ(Protector().Unprotect(stored), u"");
  } else {
    try {
      Protector().Unprotect(stored);
      ADD_FAILURE() << "no error";
    } catch (const UserFacingError& error) {
      // The message must end with the system's text for the injected error, so the user is told
      // the reason for a failure that may pass.
      const std::u16string reason =
          SystemErrorText(std::error_code(static_cast<int>(GetParam().error), std::system_category()));
      EXPECT_TRUE(error.message().ends_with(reason)) << ToUtf8(error.message());
    }
  }
  EXPECT_TRUE(fails.Hit());
  EXPECT_EQ(Protector().Unprotect(stored), u"the secret");  // once the failure is gone
}

// 保存配置 after a start whose secret could not be read for now: the secret stays.
TEST_P(UnprotectFails, ASaveAfterAPassingFailureKeepsTheStoredSecret) {
  const std::filesystem::path config = folder_ / "Config.ini";
  // Credentials go through Config.ini in the scratch folder; its raw bytes are kept to compare
  // with the file after the second save.
  SaveCredentials(folder_, Credentials{u"id", u"the secret"}, Protector());
  const std::string before = ReadWholeFile(config);
  std::optional<Credentials> loaded;
  {
    // The fault is scoped to the load alone, so the save and the reload after it unprotect
    // normally.
    const ArmedWin32Fault fails({Win32Call::CryptUnprotectData, GetParam().error});
    loaded = LoadCredentials(folder_, Protector());
  }
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->secretKey, u"");
  // A failure that may pass keeps the stored value in unreadSecret while secretKey is empty; a
  // never-readable one keeps nothing there.
  EXPECT_EQ(loaded->unreadSecret.has_value(), !GetParam().neverReadable);
  // The loaded credentials are saved with an empty secretKey; for a failure that may pass, the
  // file must come out byte for byte as before and the secret must read again.
  SaveCredentials(folder_, *loaded, Protector());
  if (GetParam().neverReadable) {
    EXPECT_EQ(LoadCredentials(folder_, Protector())->secretKey, u"");
  } else {
    EXPECT_EQ(ReadWholeFile(config), before);
    EXPECT_EQ(LoadCredentials(folder_, Protector())->secretKey, u"the secret");
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, UnprotectFails, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora
