// The one writer of whole files: what each kind of target gets, and that a
// failure or an abandoned write leaves the old file and no temporary behind.
#include "host/files/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

using testing::FileSizeLimit;
using testing::TempDir;
namespace fs = std::filesystem;

// Binary mode keeps line ends such as \r\n as they were written. A path that cannot be opened
// gives an empty string, so a missing file and an empty one look alike here; entries() tells them
// apart. On a FIFO it returns once the writing end is closed.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A directory is listed in no particular order, so the names are sorted before they are compared.
// Hidden names are listed too, so a leftover temporary file would show whatever it is called.
std::vector<std::string> entries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Follows links and drops the file type, keeping the permission bits. A failed stat gives 0, which
// matches none of the modes expected below.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// One whole run of create, write and close. Nothing is checked after write: an error there has to
// come out of close, whose status decides the result.
bool write_whole(const std::string& path, const std::string& text,
                 OutputFile::Sync sync = OutputFile::Sync::before_rename) {
  OutputFile file;
  if (!file.create(path, sync)) return false;
  file.write(text);
  return file.close().ok();
}

TEST(OutputFile, new_and_replaced_regular_files_whatever_the_sync) {
  for (const OutputFile::Sync sync : {OutputFile::Sync::before_rename, OutputFile::Sync::none}) {
    SCOPED_TRACE(sync == OutputFile::Sync::none ? "unsynced" : "synced");
    TempDir dir;
    const std::string path = dir.path("out.dat");
    // The umask belongs to the whole process and varies with the environment. Fixed at 022, it
    // turns 0666 into the 0644 expected below.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(write_whole(path, "first\r\n", sync));
    ::umask(mask);
    EXPECT_EQ(contents(path), "first\r\n");
    EXPECT_EQ(mode_of(path), 0644u) << "a new file gets 0666 less the umask";

    // Differs from the 0644 a new file got above, so a replacement that took fresh permissions
    // would be noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(write_whole(path, "second", sync));
    // The new text is one byte shorter than the old: written in place without truncation, the file
    // would read "second\n".
    EXPECT_EQ(contents(path), "second") << "replaced whole, not overwritten in place";
    EXPECT_EQ(mode_of(path), 0640u) << "a replaced file keeps its mode";
    EXPECT_EQ(entries(dir), std::vector<std::string>{"out.dat"});
  }
}

TEST(OutputFile, a_symbolic_link_is_followed_and_stays_a_link) {
  const struct {
    const char* name;
    bool target_exists;
  } cases[] = {{"to_a_file", true}, {"dangling", false}};
  // The dangling case needs the file to be created where the link points. In both cases a rename
  // onto the link's own name would turn it into a regular file and leave the target unwritten.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.path("target.dat");
    const std::string link = dir.path("link.dat");
    if (c.target_exists) dir.file("target.dat", "old");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(write_whole(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"link.dat", "target.dat"}));
  }
}

TEST(OutputFile, a_fifo_is_written_directly) {
  TempDir dir;
  const std::string fifo = dir.path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO normally waits for the other end, so the reader needs its own thread. A
  // deferred launch would not start reading before read.get(), which comes after the write.
  std::future<std::string> read = std::async(std::launch::async, [&] { return contents(fifo); });
  ASSERT_TRUE(write_whole(fifo, "through the pipe"));
  EXPECT_EQ(read.get(), "through the pipe");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"pipe"});
}

TEST(OutputFile, targets_that_cannot_be_written_say_why_and_leave_nothing) {
  TempDir dir;
  const std::string loop = dir.path("loop");
  // The relative target is resolved in the link's own directory, so the link leads back to itself
  // and looking it up ends in ELOOP.
  ASSERT_EQ(::symlink("loop", loop.c_str()), 0);
  // Building the table also creates the file "plain", which then stands where a directory is
  // needed. That is why "plain" is among the entries expected at the end.
  const struct {
    const char* name;
    std::string path;
    int error;
  } cases[] = {
      {"empty_name", "", ENOENT},
      {"missing_directory", dir.path("no/such/out.dat"), ENOENT},
      {"a_directory", dir.path(), EISDIR},
      {"below_a_file", dir.file("plain", "x") + "/out.dat", ENOTDIR},
      {"a_link_to_itself", loop, ELOOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutputFile file;
    const Status created = file.create(c.path);
    ASSERT_FALSE(created.ok());
    // The status holds the bare system reason without the path; a caller that wants the path in
    // its message adds it.
    EXPECT_EQ(created.error(), std::strerror(c.error));
    EXPECT_FALSE(file.is_open());
  }
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"loop", "plain"}));
}

TEST(OutputFile, a_failed_or_abandoned_write_keeps_the_old_file) {
  TempDir dir;
  const std::string path = dir.file("out.dat", "old");
  {
    // The object goes out of scope without close, so its destructor alone has to drop the
    // unfinished data.
    OutputFile file;
    ASSERT_TRUE(file.create(path));
    file.write("never closed");
  }
  EXPECT_EQ(contents(path), "old");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"out.dat"});

  // A file size limit below the new contents: the write fails part way.
  OutputFile file;
  // Both results outlive the block so that they can be judged once the limit no longer applies to
  // what the test itself writes.
  Status created;
  Status closed;
  {
    const FileSizeLimit limit(16);
    ASSERT_TRUE(limit.active());
    created = file.create(path);
    // 64 bytes against a limit of 16. The test does not fix which call meets the error, only that
    // close reports it.
    file.write(std::string(64, 'n'));
    closed = file.close();
  }
  ASSERT_TRUE(created.ok());
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error(), std::strerror(EFBIG));
  EXPECT_EQ(contents(path), "old");
  // The file object is still alive here, so the failed close itself has cleaned up, not the
  // destructor.
  EXPECT_EQ(entries(dir), std::vector<std::string>{"out.dat"});
}

}  // namespace
}  // namespace pmdc

namespace pmdc {
namespace {

// A run killed mid-write (kill -9: no destructor, no unlink) must leave no
// name behind: the data is complete before any new name appears.
TEST(OutputFile, a_run_killed_before_close_leaves_no_name_behind) {
  struct Case {
    const char* what;
    bool existing;
    OutputFile::Sync sync;
  };
  for (const Case& c : {Case{"new save", false, OutputFile::Sync::before_rename},
                        Case{"replaced save", true, OutputFile::Sync::before_rename},
                        Case{"screenshot", false, OutputFile::Sync::none}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.path("out.dat");
    if (c.existing) dir.file("out.dat", "old");
    const std::vector<std::string> before = entries(dir);
    // The kill must hit a child, or it would end the test program. SIGKILL cannot be caught, so
    // nothing in the child gets to tidy up; were the signal not to end it, _exit would, and
    // WIFSIGNALED would be false.
    const pid_t child = ::fork();
    if (child == 0) {
      OutputFile file;
      const bool created = file.create(path, c.sync).ok();
      file.write(std::string(100000, 'n'));
      ::raise(SIGKILL);
      ::_exit(created ? 0 : 1);
    }
    int status = 0;
    // Waiting comes before looking at the directory: only then is the child certain to be gone.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(entries(dir), before);
    if (c.existing) {
      EXPECT_EQ(contents(path), "old");
    }
  }
}

}  // namespace
}  // namespace pmdc
