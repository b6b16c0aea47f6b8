/*
 * Exercises FileIo in a scratch folder on POSIX. It covers atomic replacement (mode kept, no
 * temporary left, leftovers cleared, read-only targets refused, concurrent saves) and the modes
 * new and private files get under several umasks. It also covers replacement by name through
 * CreateReplacement and PutInPlace, how KindOfOutput sorts paths, writes into FIFOs, and the error
 * texts. Tests that set the umask put the previous one back, since the umask belongs to the whole
 * process.
 */
#include "platform/files/FileIo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error/UserFacingError.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

using FileIo = ScratchFolderTest;

TEST_F(FileIo, ReplaceKeepsPermissionsAndLeavesNoTemporaryFile) {
  const fs::path file = folder_ / "set.dat";
  WriteFile(file, "old");
  ::chmod(file.c_str(), 0640);
  ReplaceFileAtomically(file, "new content");
  EXPECT_EQ(ReadWholeFile(file), "new content");
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  // Masking with 0777 drops the file-type bits from st_mode and compares permissions only.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  // Only set.dat remains, so the replacement's temporary was not left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(FileIo, ReplaceClearsTheLeftoversOfAKilledSave) {
  const fs::path file = folder_ / "set.dat";
  WriteFile(folder_ / ".set.dat.12345.tmp", "half of a save");
  WriteFile(folder_ / ".Config.ini.6789.tmp", "another file's");
  for (const char* leftover : {".set.dat.12345.tmp", ".Config.ini.6789.tmp"}) {
    // The leftovers are back-dated by two minutes; after that age, ReplaceFileAtomically removes
    // the one for set.dat.
    BackDate(folder_ / leftover, std::chrono::minutes(2));
  }
  ReplaceFileAtomically(file, "new");
  EXPECT_FALSE(fs::exists(folder_ / ".set.dat.12345.tmp"));
  // Only the target's own leftover goes; another file's temporary is left alone.
  EXPECT_TRUE(fs::exists(folder_ / ".Config.ini.6789.tmp"));
  EXPECT_EQ(ReadWholeFile(file), "new");
}

// Masking with 07777 keeps the setuid, setgid and sticky bits too, so a stray special bit fails
// the comparisons. A failed stat is reported but not fatal, and returns the zeroed struct's 0.
mode_t ModeOf(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(::stat(file.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// What a reader of the FIFO takes until its writer closes it.
std::string ReadStream(const fs::path& fifo) {
  // Opening a FIFO for reading blocks until a writer opens it. If open fails, the result is empty.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes;
  char chunk[4096];
  // The loop ends at end of file (read returns 0), when the writer closes, or on an error (-1).
  for (ssize_t got = 0; fd >= 0 && (got = ::read(fd, chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, static_cast<std::size_t>(got));
  if (fd >= 0) ::close(fd);
  return bytes;
}

// New files get their mode from the umask, which is read, never set (it is the
// whole process's); the temporary audio is the user's alone whatever the umask.
TEST_F(FileIo, NewFilesTakeTheUmaskAndPrivateOnesAre0600) {
  // Each pair is a umask and the mode a replaced new file must get, 0666 with the umask's bits
  // removed: 027 gives 0640, 0 gives 0666, and 077 gives 0600.
  for (const auto& [umask, replaced] : {std::pair<mode_t, mode_t>{027, 0640}, {0, 0666}, {077, 0600}}) {
    const mode_t previous = ::umask(umask);
    ReplaceFileAtomically(folder_ / "Config.ini", "x");
    WritePrivateFile(folder_ / "audio.mp3", "ID3");
    // Putting the previous umask back returns the one set above, which shows the FileIo calls did
    // not change it.
    EXPECT_EQ(::umask(previous), umask);
    EXPECT_EQ(ModeOf(folder_ / "Config.ini"), replaced) << std::oct << umask;
    EXPECT_EQ(ModeOf(folder_ / "audio.mp3"), 0600u) << std::oct << umask;
    // Both files are removed so the next round creates them new instead of replacing them.
    fs::remove(folder_ / "Config.ini");
    fs::remove(folder_ / "audio.mp3");
  }
}

// A replacement written by name (as a growing file is) gets the permissions
// the window's saves give: the umask's for a new target, an existing one's own.
// A stream's temporary is the user's alone.
TEST_F(FileIo, AReplacementTakesTheUmaskOrTheTargetsModeAndAStreamsIsPrivate) {
  struct Case {
    mode_t umask;
    // This is the target's mode before the replacement; no value means there is no target yet.
    std::optional<mode_t> existing;
    mode_t replaced;
  };
  // With no target, 0666 minus the umask: 022 gives 0644. With a target, its mode stays even where
  // the umask would give another: 0604 under 022, and 0664 under 077.
  for (const Case& c : {Case{022, std::nullopt, 0644}, Case{027, std::nullopt, 0640}, Case{077, std::nullopt, 0600},
                        Case{022, 0604, 0604}, Case{077, 0664, 0664}}) {
    const fs::path target = folder_ / "a.mp3";
    // Each case starts without the target, so the no-target cases really create it.
    fs::remove(target);
    if (c.existing) {
      WriteFile(target, "old");
      ::chmod(target.c_str(), *c.existing);
    }
    const mode_t previous = ::umask(c.umask);
    const fs::path temporary = CreateReplacement(target);
    WritePrivateFile(temporary, "ID3");
    PutInPlace(temporary, target);
    // The stream temporary is made while the case's umask is still set, so its 0600 shows that it
    // does not depend on the umask.
    const fs::path streams = CreatePrivateTemporary(target);
    ::umask(previous);
    EXPECT_EQ(ReadWholeFile(target), "ID3");
    EXPECT_EQ(ModeOf(target), c.replaced) << std::oct << c.umask;
    // The replacement's temporary sits beside the target, while the stream temporary sits in the
    // system temporary folder.
    EXPECT_EQ(temporary.parent_path(), folder_);
    EXPECT_EQ(streams.parent_path(), fs::temp_directory_path());
    EXPECT_EQ(ModeOf(streams), 0600u) << std::oct << c.umask;
    fs::remove(streams);
  }
  // After all five cases, only a.mp3 remains in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "no temporary is left";
}

TEST_F(FileIo, AReplacementIntoAMissingFolderNamesTheTarget) {
  const fs::path target = folder_ / "gone" / "a.mp3";
  try {
    CreateReplacement(target);
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    // The message is the target path, then ": ", then the system's text for the error code.
    EXPECT_EQ(std::string(error.what()), target.string() + ": No such file or directory");
  }
}

// What an output names is what the system opens: symbolic links followed.
TEST_F(FileIo, KindOfOutputFollowsLinksToWhatTheyName) {
  const fs::path fifo = folder_ / "fifo", socketPath = folder_ / "socket", file = folder_ / "file";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(file, "x");
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // copy writes at most sizeof - 1 characters and adds no terminator; the zero-initialised address
  // supplies it.
  socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
  // Binding creates the socket's entry in the folder, giving a path that is neither a file, a FIFO
  // nor a folder.
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(folder_ / "folder");
  // There is a link to this process's standard output through /proc/self/fd/1, one to the FIFO,
  // one to a character device, one to a folder, and one to a path that does not exist.
  const std::pair<const char*, fs::path> links[] = {{"toStandardOutput", "/proc/self/fd/1"},
                                                    {"toFifo", fifo},
                                                    {"toDevice", "/dev/zero"},
                                                    {"toFolder", folder_ / "folder"},
                                                    {"toNothing", folder_ / "nothing"}};
  for (const auto& [name, to] : links) fs::create_symlink(to, folder_ / name);

  // A missing path and a dangling link count as File, since there is something to create. A FIFO
  // or a device counts as Stream, the standard output link as StandardOutput, and folders and
  // sockets as Unsuitable.
  const std::pair<fs::path, OutputKind> cases[] = {
      {folder_ / "new.mp3", OutputKind::File},
      {file, OutputKind::File},
      {folder_ / "toNothing", OutputKind::File},
      {fifo, OutputKind::Stream},
      {folder_ / "toFifo", OutputKind::Stream},
      {folder_ / "toDevice", OutputKind::Stream},
      {folder_ / "toStandardOutput", OutputKind::StandardOutput},
      {folder_ / "folder", OutputKind::Unsuitable},
      {folder_ / "toFolder", OutputKind::Unsuitable},
      {socketPath, OutputKind::Unsuitable},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(KindOfOutput(path), kind) << path;
  ::close(listening);
}

// A FIFO stays one, and its reader takes the bytes as they were given.
TEST_F(FileIo, AStreamIsWrittenIntoAsItStands) {
  const fs::path fifo = folder_ / "fifo", file = folder_ / "audio";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // At 200000 bytes this is more than a Linux pipe buffers by default, so the write can only
  // finish while the reader keeps draining.
  const std::string audio(200000, 'a');
  WriteFile(file, audio);
  for (const bool copied : {false, true}) {
    // The reader runs on another thread because opening a FIFO blocks until both ends are open;
    // get() waits until the writer has closed it.
    std::future<std::string> read = std::async(std::launch::async, [&fifo] { return ReadStream(fifo); });
    if (copied) {
      CopyIntoStream(file, fifo, OutputKind::Stream);
    } else {
      WriteIntoStream(fifo, OutputKind::Stream, audio);
    }
    EXPECT_EQ(read.get(), audio) << copied;
    // The FIFO must still be a FIFO afterwards, not a regular file put in its place.
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  }
}

TEST_F(FileIo, ReplaceRefusesAReadOnlyFileAndKeepsIt) {
  const fs::path file = folder_ / "Config.ini";
  WriteFile(file, "old");
  ::chmod(file.c_str(), 0444);
  EXPECT_TRUE(IsReadOnly(file));
  EXPECT_THROW(ReplaceFileAtomically(file, "new"), std::system_error);
  EXPECT_EQ(ReadWholeFile(file), "old");
}

TEST_F(FileIo, ReplaceIntoAMissingFolderFails) {
  EXPECT_THROW(ReplaceFileAtomically(folder_ / "missing" / "set.dat", "x"), std::system_error);
}

TEST_F(FileIo, WriteFailureNamesThePathAndTheReason) {
  const fs::path file = folder_ / "missing" / "a.mp3";
  try {
    WritePrivateFile(file, "x");
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    // The text is "Cannot create file", the quoted path, then ". " and the system's reason for the
    // code.
    EXPECT_EQ(CannotCreateFileText(file, error.code()),
              u"Cannot create file \"" + file.u16string() + u"\". No such file or directory");
  }
}

TEST_F(FileIo, ReadFailureNamesThePathAndTheReason) {
  const fs::path file = folder_ / "none.txt";
  try {
    // A missing file is reported as a UserFacingError carrying the ready message, not as a
    // system_error.
    ReadWholeFile(file);
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(), u"Cannot open file \"" + file.u16string() + u"\". No such file or directory");
  }
}

TEST_F(FileIo, IsFileIgnoresFolders) {
  // A folder given the file's name must not count as a file.
  fs::create_directory(folder_ / "set.dat");
  EXPECT_FALSE(IsFile(folder_ / "set.dat"));
  WriteFile(folder_ / "a", "");
  EXPECT_TRUE(IsFile(folder_ / "a"));
}

// Programs saving the same file at once (the window's 获取Token beside
// quillora-say runs, or several of those) each succeed; the file is one of
// their saves, whole.
TEST_F(FileIo, SavesOfOneFileAtOnceAllSucceed) {
  constexpr int kSaves = 300;
  // There is one slot per saver and each thread writes only its own, so no lock is needed; an
  // empty slot means no failure.
  std::vector<std::string> failures(2);
  {
    std::vector<std::jthread> savers;
    for (int saver = 0; saver < 2; ++saver) {
      savers.emplace_back([&, saver] {
        // A saver stops at its first failure and keeps that failure's message.
        for (int save = 0; save < kSaves && failures[saver].empty(); ++save) {
          try {
            ReplaceFileAtomically(folder_ / "set.dat", "saver " + std::to_string(saver));
          } catch (const std::system_error& error) {
            failures[saver] = error.what();
          }
        }
      });
    }
  }
  EXPECT_EQ(failures, std::vector<std::string>(2)) << "a save failed";
  const std::string saved = ReadWholeFile(folder_ / "set.dat");
  // The file must hold one whole save, never a mix of the two.
  EXPECT_TRUE(saved == "saver 0" || saved == "saver 1") << saved;
}

}  // namespace
}  // namespace quillora
