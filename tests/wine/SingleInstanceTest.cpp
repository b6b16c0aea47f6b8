/*
 * Checks the named-mutex claim across processes by starting this same test program again with the
 * claim flag; that program's main claims the title and returns the claim as its exit code. The
 * first child runs before this process claims anything, and the second runs after, so the two exit
 * codes show the claim appearing and lasting. It also checks that the program folder matches the
 * running executable.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/files/ProgramFolder.h"
#include "platform/instance/SingleInstance.h"
#include "tests/wine/ChildProcess.h"

namespace quillora {

// Starts this executable again with the argument after its quoted path, waits for it to end and
// returns its exit code, or -1 when the path lookup or the start fails.
int RunSelfWith(const char* argument) {
  wchar_t executable[MAX_PATH];
  if (GetModuleFileNameW(nullptr, executable, MAX_PATH) == 0) return -1;
  std::wstring commandLine = L"\"" + std::wstring(executable) + L"\" ";
  // Each char is widened on its own, so the argument must be plain ASCII to arrive intact.
  for (const char* c = argument; *c != '\0'; ++c) commandLine.push_back(static_cast<wchar_t>(*c));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(executable, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return -1;
  }
  // The wait has no timeout, so a child that never ends stops the test here; both handles are
  // closed only after the exit code is read.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}

namespace {

int ClaimInChild() { return RunSelfWith(kClaimInstanceFlag); }

// One test, because the claim lasts as long as this process.
TEST(SingleInstanceMutex, AnotherProcessSeesTheClaimUntilItsOwnerEnds) {
  EXPECT_EQ(ClaimInChild(), static_cast<int>(InstanceClaim::First));  // freed when the child ended
  ASSERT_EQ(ClaimSingleInstance(u"文本语音合成系统"), InstanceClaim::First);
  // From here on this process holds the mutex until it ends, so the child's claim must report
  // AlreadyRunning.
  EXPECT_EQ(ClaimInChild(), static_cast<int>(InstanceClaim::AlreadyRunning));
  // The name is the title itself, with no namespace prefix.
  HANDLE same = OpenMutexW(SYNCHRONIZE, FALSE, L"文本语音合成系统");
  EXPECT_NE(same, nullptr);
  if (same != nullptr) CloseHandle(same);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
  wchar_t executable[MAX_PATH];
  ASSERT_NE(GetModuleFileNameW(nullptr, executable, MAX_PATH), 0u);
  const std::filesystem::path folder = ProgramFolder();
  // The folder must end in a backslash, so appending the file name gives back the executable's own
  // path.
  EXPECT_EQ(folder.native().back(), L'\\');
  EXPECT_TRUE(std::filesystem::equivalent(folder / std::filesystem::path(executable).filename(), executable));
}

}  // namespace
}  // namespace quillora
