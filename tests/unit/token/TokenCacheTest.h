// The program folder and clock of the token cache tests, portable and POSIX.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/protect/UserTextProtector.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/clock/ScriptedClock.h"
#include "token/TokenCache.h"

namespace quillora {

inline constexpr LocalDateTime kStored{2018, 2, 7, 12, 0, 0};
inline constexpr LocalDateTime kLastValidSecond{2018, 3, 7, 11, 59, 59};
inline constexpr LocalDateTime kExpiry{2018, 3, 7, 12, 0, 0};
// SecondsNow at kExpiry, 28 days after kStored.
inline const std::string kExpiryTime = "3729585600";
inline const std::string kTime = "time=" + kExpiryTime + "\r\n";

class TokenCacheTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    std::filesystem::create_directories(ProgramFolder());
  }

  std::filesystem::path ProgramFolder() const { return folder_ / "program"; }
  std::filesystem::path SetDat() const { return ProgramFolder() / "set.dat"; }
  UserTextProtector Protector() const { return UserTextProtector(folder_ / "keys" / "protect.key"); }

  void WriteSetDat(const std::string& bytes) const { std::ofstream(SetDat(), std::ios::binary) << bytes; }
  std::string ReadSetDat() const {
    std::ifstream in(SetDat(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::optional<std::u16string> LoadAt(LocalDateTime moment) {
    clock_.Set(moment);
    return LoadTokenCache(ProgramFolder(), clock_, Protector());
  }
  void SaveAt(LocalDateTime moment, std::u16string_view token) {
    clock_.Set(moment);
    SaveTokenCache(ProgramFolder(), token, clock_, Protector());
  }

  ScriptedClock clock_;
};

}  // namespace quillora
