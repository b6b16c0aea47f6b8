// A fresh, empty folder for each test, removed afterwards with all it holds,
// read-only files included; how a test puts a file there and makes a file
// read-only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string_view>

namespace quillora {

class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Under the system's temporary folder, named by the process and the test,
  // so that test programs running at once (parallel runs, the sanitizer
  // build beside the plain one) never share one.
  std::filesystem::path folder_;
};

// Creates the file (its mode from the umask) or empties it, then writes the
// bytes; throws std::runtime_error when it cannot.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// Sets the file's last write time back by the age, as a file left by a save
// killed that long ago.
void BackDate(const std::filesystem::path& file, std::chrono::minutes age);

// Takes every write permission from the file: a read-only file on Windows,
// mode 0444 for a file made with 0644 elsewhere.
void MakeReadOnly(const std::filesystem::path& file);

}  // namespace quillora
