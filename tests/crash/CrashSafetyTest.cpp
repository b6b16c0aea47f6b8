// The two files the program rewrites, set.dat and Config.ini, saved over and
// over by a child process that is killed with SIGKILL at a random moment: the
// file it leaves holds one whole save, never part of one, and what else it
// leaves in the folder is a hidden temporary file that nothing reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage/TextDecoding.h"
#include "platform/codepage/Utf.h"
#include "platform/files/FileIo.h"
#include "platform/protect/UserTextProtector.h"
#include "settings/Credentials.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/clock/ScriptedClock.h"
#include "token/TokenCache.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;

// Two saves that differ in every line and in length, so that a mix or a cut
// of them shows.
const std::array<ScriptedClock, 2> kClocks{ScriptedClock({2018, 2, 7, 12, 0, 0}),
                                           ScriptedClock({2031, 11, 30, 23, 59, 59})};
const std::array<std::u16string, 2> kTokens{u"24.short-token", std::u16string(300, u'x') + u"令牌"};
const std::array<Credentials, 2> kCredentials{Credentials{u"1000001", u"first secret"},
                                              Credentials{u"应用-2", std::u16string(200, u's')}};

// The lines of a file that ends each of them with CR LF; no value for any
// other file.
std::optional<std::vector<std::u16string>> CrLfLines(const fs::path& file) {
  const std::optional<std::u16string> text = FromUtf8Strict(ReadWholeFile(file));
  if (!text) return std::nullopt;
  std::vector<std::u16string> lines;
  std::u16string rebuilt;
  for (std::u16string_view line : SplitLines(*text)) {
    lines.emplace_back(line);
    rebuilt += std::u16string(line) + u"\r\n";
  }
  if (rebuilt != *text) return std::nullopt;
  return lines;
}

class CrashSafetyTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    program_ = folder_ / "program";
    fs::create_directories(program_);
    Protector().Protect(u"key made before any child runs");
  }

  // Forks a child that calls save(1), save(0), save(1)... until it is killed
  // after a random delay of up to twice what a save takes here, then calls
  // check, kKills times.
  void KillWhileSaving(const std::function<void(int)>& save, const std::function<void()>& check) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) save(i % 2);
    const auto saveTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 4;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> delay(0, std::max<long>(2 * saveTime.count(), 50));

    for (int kill = 0; kill < kKills; ++kill) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (int i = 1;; i ^= 1) {
          try {
            save(i);
          } catch (...) {
            ::_exit(1);
          }
        }
      }
      ::usleep(static_cast<useconds_t>(delay(random)));
      ::kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed to save";
      check();
      if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
  }

  // What the folder holds besides the file: each must be a hidden temporary of
  // the file's ("." + name + "." ... ".tmp"), which no load reads.
  std::vector<std::string> Leftovers(const std::string& fileName) const {
    std::vector<std::string> leftovers;
    for (const fs::directory_entry& entry : fs::directory_iterator(program_)) {
      const std::string name = entry.path().filename().string();
      if (name == fileName) continue;
      EXPECT_TRUE(name.starts_with("." + fileName + ".") && name.ends_with(".tmp")) << name;
      leftovers.push_back(name);
    }
    return leftovers;
  }

  UserTextProtector Protector() const { return UserTextProtector(folder_ / "home" / "key"); }

  fs::path program_;
};

TEST_F(CrashSafetyTest, SetDatHoldsOneWholeSave) {
  const fs::path file = program_ / "set.dat";
  struct Saved {
    std::u16string token;  // unprotected
    std::u16string time;
    bool operator==(const Saved&) const = default;
  };
  const auto read = [&]() -> std::optional<Saved> {
    const auto lines = CrLfLines(file);
    if (!lines || lines->size() != 2 || !(*lines)[0].starts_with(u"token=") || !(*lines)[1].starts_with(u"time=")) {
      return std::nullopt;
    }
    return Saved{Protector().Unprotect(std::u16string_view((*lines)[0]).substr(6)), (*lines)[1].substr(5)};
  };
  const auto save = [&](int which) { SaveTokenCache(program_, kTokens[which], kClocks[which], Protector()); };

  std::array<std::optional<Saved>, 2> whole;
  for (int which : {0, 1}) {
    save(which);
    whole[which] = read();
    ASSERT_TRUE(whole[which]);
    ASSERT_EQ(whole[which]->token, kTokens[which]);
  }
  KillWhileSaving(save, [&] {
    const std::optional<Saved> saved = read();
    EXPECT_TRUE(saved == whole[0] || saved == whole[1]) << "set.dat holds part of a save";
  });

  const std::vector<std::string> leftovers = Leftovers("set.dat");
  RecordProperty("leftover_temporaries", static_cast<int>(leftovers.size()));
  // Temporaries left by the kills change nothing the next run reads.
  save(1);
  EXPECT_EQ(LoadTokenCache(program_, kClocks[1], Protector()), kTokens[1]);
}

// SaveCredentials replaces the file once per key, AppID first: a kill between
// the two leaves the new AppID with the old SecretKey. Each key is whole.
TEST_F(CrashSafetyTest, ConfigIniHoldsWholeKeys) {
  const auto read = [&]() -> std::optional<Credentials> {
    const auto lines = CrLfLines(ConfigFilePath(program_));
    if (!lines || lines->size() != 3 || (*lines)[0] != u"[参数]" || !(*lines)[1].starts_with(u"AppID=") ||
        !(*lines)[2].starts_with(u"SecretKey=")) {
      return std::nullopt;
    }
    // Built in place: GCC 12 takes the moved, empty unreadSecret for
    // uninitialised under the sanitizers.
    std::optional<Credentials> found(std::in_place);
    found->appId = (*lines)[1].substr(6);
    found->secretKey = Protector().Unprotect(std::u16string_view((*lines)[2]).substr(10));
    return found;
  };
  const auto save = [&](int which) { SaveCredentials(program_, kCredentials[which], Protector()); };

  int mixed = 0;
  save(0);
  KillWhileSaving(save, [&] {
    const std::optional<Credentials> saved = read();
    ASSERT_TRUE(saved) << "Config.ini is not one whole file";
    const auto appId = std::find_if(kCredentials.begin(), kCredentials.end(),
                                    [&](const Credentials& c) { return c.appId == saved->appId; });
    const auto secret = std::find_if(kCredentials.begin(), kCredentials.end(),
                                     [&](const Credentials& c) { return c.secretKey == saved->secretKey; });
    EXPECT_NE(appId, kCredentials.end()) << "AppID is part of a save";
    EXPECT_NE(secret, kCredentials.end()) << "SecretKey is part of a save";
    mixed += appId != secret;
  });
  RecordProperty("kills_between_the_two_keys", mixed);

  const std::vector<std::string> leftovers = Leftovers("Config.ini");
  RecordProperty("leftover_temporaries", static_cast<int>(leftovers.size()));
  save(1);
  const std::optional<Credentials> loaded = LoadCredentials(program_, Protector());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, kCredentials[1].appId);
  EXPECT_EQ(loaded->secretKey, kCredentials[1].secretKey);
}

}  // namespace
}  // namespace quillora
