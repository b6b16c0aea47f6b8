// A fresh, empty folder for each test, removed afterwards with all it holds,
// read-only files included; and how a test makes a file read-only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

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

// Takes every write permission from the file: a read-only file on Windows,
// mode 0444 for a file made with 0644 elsewhere.
void MakeReadOnly(const std::filesystem::path& file);

}  // namespace quillora
