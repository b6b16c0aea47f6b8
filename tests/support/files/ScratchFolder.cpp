/*
 * Gives each test a folder under the temporary directory, named by process id and test, and clears
 * it both before and after the test. Helpers write, back-date and write-protect files inside it.
 */
#include "tests/support/files/ScratchFolder.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quillora {

namespace {

namespace fs = std::filesystem;

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

// A parameterised test's names hold slashes.
std::string CurrentTestName() {
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test.test_suite_name()) + "." + test.name();
  // Example: suite Param/Save with test Write/0 becomes Param-Save.Write-0, a single path
  // component.
  std::replace(name.begin(), name.end(), '/', '-');
  return name;
}

void Remove(const fs::path& folder) {
  // Errors are swallowed at every step, so a folder that is absent or only partly removable does
  // not fail SetUp or TearDown.
  std::error_code ignored;
  // Write permission first: Windows deletes no read-only file, and POSIX
  // nothing inside a read-only folder.
  for (fs::recursive_directory_iterator entry(folder, ignored), end; !ignored && entry != end;
       entry.increment(ignored)) {
    std::error_code alsoIgnored;
    // Symbolic links are skipped, so a link's target outside the folder is not made writable.
    if (!entry->is_symlink(alsoIgnored)) {
      fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, alsoIgnored);
    }
  }
  fs::remove_all(folder, ignored);
}

}  // namespace

void ScratchFolderTest::SetUp() {
  folder_ = fs::temp_directory_path() / ("quillora-" + std::to_string(ProcessId()) + "-" + CurrentTestName());
  // Clears a folder left behind by an earlier run that had the same process id and test.
  Remove(folder_);
  fs::create_directories(folder_);
}

void ScratchFolderTest::TearDown() { Remove(folder_); }

void BackDate(const fs::path& file, std::chrono::minutes age) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

void WriteFile(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // close flushes the stream, so checking it afterwards also catches a failed flush.
  if (!out) {
    const std::u8string name = file.u8string();
    throw std::runtime_error("the test cannot write " + std::string(name.begin(), name.end()));
  }
}

void MakeReadOnly(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

}  // namespace quillora
