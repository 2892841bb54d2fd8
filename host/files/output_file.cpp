// The whole-or-nothing writer: the old file is never truncated before the
// new contents are complete beside it.
#include "host/files/output_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "host/files/sigpipe_guard.h"
#include "host/signals/signals.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc {

namespace {

constexpr int TEMPORARY_ATTEMPTS = 100;

int write_all(int fd, std::string_view data) {
  terminal_rescue::send_held_output();
  SigpipeIgnored guard;
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno != EINTR) return errno;
      stop_if_signalled();
      continue;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A link that lives in /proc (/proc/self/fd/N, and /dev/stdout or /dev/fd/N
// which lead there) stands for an open descriptor, not for a name: what it
// shows as its target may be a file some other descriptor writes (a shell's
// log), and replacing that would lose it.
bool is_descriptor_alias(const std::string& link) {
  struct statfs where {};
  return ::statfs(directory_of(link).c_str(), &where) == 0 && where.f_type == PROC_SUPER_MAGIC;
}

struct Resolved {
  std::string path;
  bool descriptor_alias = false;
};

// Through a symbolic link the file it points to is replaced, so the link
// itself stays a link; a dangling link gets its target created. Followed
// hop by hop (realpath gives up on a dangling one); a loop is left for the
// open to refuse.
Resolved resolve_link(const std::string& path) {
  constexpr int MAX_HOPS = 40;
  std::string current = path;
  for (int hop = 0; hop < MAX_HOPS; ++hop) {
    struct stat link {};
    if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {current};
    if (is_descriptor_alias(current)) return {current, true};
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return {current};
    target.resize(static_cast<std::size_t>(n));
    if (target.front() != '/') target.insert(0, directory_of(current) + '/');
    current = std::move(target);
  }
  return {current};
}

// The descriptor a /proc/self/fd/N alias names, if it is one of ours.
int own_descriptor(const std::string& alias) {
  const std::string prefixes[] = {"/proc/self/fd/", "/proc/" + std::to_string(::getpid()) + "/fd/",
                                  "/proc/thread-self/fd/", "/dev/fd/"};
  for (const std::string& prefix : prefixes) {
    if (alias.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string number = alias.substr(prefix.size());
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos)
      return -1;
    return std::stoi(number);
  }
  return -1;
}

// An unnamed file in the directory, given its name only once it is
// complete: a run killed before that leaves nothing behind.
int open_unnamed(const std::string& directory, mode_t mode) {
  return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Unsupported by the kernel or the file system (some network and FUSE ones).
bool unnamed_unsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

std::string descriptor_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// An unnamed file is named through /proc, which a chroot or a sandbox may
// lack (or hold something else there): without it the file could never
// take the target's name.
bool nameable(int fd) {
  struct stat through_proc {};
  struct stat direct {};
  return ::stat(descriptor_path(fd).c_str(), &through_proc) == 0 && ::fstat(fd, &direct) == 0 &&
         through_proc.st_dev == direct.st_dev && through_proc.st_ino == direct.st_ino;
}

}  // namespace

OutputFile::~OutputFile() {
  abandon();
}

bool OutputFile::fail(int error) {
  error_ = std::strerror(error);
  error_number_ = error;
  abandon();
  return false;
}

void OutputFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  pending_.clear();
}

bool OutputFile::start(const std::string& path, Sync sync) {
  terminal_rescue::send_held_output();  // an open that may wait (a FIFO)
  abandon();
  error_.clear();
  error_number_ = 0;
  sync_ = sync;
  if (path.empty()) return fail(ENOENT);
  if (path.find('\0') != std::string::npos) return fail(EINVAL);
  const Resolved resolved = resolve_link(path);
  target_ = resolved.path;
  unnamed_ = false;
  if (resolved.descriptor_alias) return open_descriptor_alias();

  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return fail(errno);
  if (exists && S_ISDIR(existing.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a pipe: there is nothing to rename over, it takes the bytes as they come.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    // A FIFO with no reader blocks the open until a signal ends the wait.
    if (fd_ < 0 && errno == EINTR) stop_if_signalled();
    return fd_ >= 0 || fail(errno);
  }

  // Replacing by rename would pass over a file its owner made read-only;
  // such a file is refused as it would be when opened for writing.
  if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);

  // A replaced file keeps its permissions; a new one gets the usual 0666 less the umask.
  const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
  const std::string directory = directory_of(target_);
  fd_ = open_unnamed(directory, mode);
  if (fd_ < 0 && !unnamed_unsupported(errno)) return fail(errno);
  if (fd_ >= 0 && !nameable(fd_)) {
    ::close(fd_);
    fd_ = -1;
  }
  unnamed_ = fd_ >= 0;
  for (int attempt = 0; !unnamed_ && attempt < TEMPORARY_ATTEMPTS; ++attempt) {
    std::string candidate = directory + "/.pmdc-save-" + std::to_string(::getpid()) + "-" +
                            std::to_string(attempt) + ".tmp";
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      temporary_ = std::move(candidate);
      break;
    }
    if (errno != EEXIST) return fail(errno);
  }
  if (fd_ < 0) return fail(EEXIST);
  if (exists) {
    ::fchmod(fd_, mode);
    // Only root can hand a file to someone else; for anyone else the owner is already right.
    if (::geteuid() == 0) (void)!::fchown(fd_, existing.st_uid, existing.st_gid);
  }
  return true;
}

bool OutputFile::open_descriptor_alias() {
  // Ours: written through the very descriptor, so its offset and append
  // mode (a shell's >>) hold; anyone else's: appended to, never replaced.
  if (const int own = own_descriptor(target_); own >= 0) {
    fd_ = ::fcntl(own, F_DUPFD_CLOEXEC, 3);
    return fd_ >= 0 || fail(errno == EBADF ? ENOENT : errno);
  }
  fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0 && errno == EINTR) stop_if_signalled();
  return fd_ >= 0 || fail(errno);
}

// The unnamed file gets a name of its own beside the target (a link cannot
// replace one), then takes the target's name by rename.
bool OutputFile::name_unnamed() {
  const std::string directory = directory_of(target_);
  const std::string descriptor = descriptor_path(fd_);
  for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
    std::string candidate = directory + "/.pmdc-save-" + std::to_string(::getpid()) + "-" +
                            std::to_string(attempt) + ".tmp";
    if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      temporary_ = std::move(candidate);
      return true;
    }
    if (errno != EEXIST) return fail(errno);
  }
  return fail(EEXIST);
}

void OutputFile::write(std::string_view text) {
  if (fd_ >= 0) pending_.append(text);
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
  write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool OutputFile::finish() {
  if (fd_ < 0) return fail(EBADF);
  if (const int error = write_all(fd_, pending_); error != 0) return fail(error);
  pending_.clear();
  // The data must be on the disk before the name moves, or a crash could
  // leave an empty file where the old one was.
  const bool replacing = unnamed_ || !temporary_.empty();
  if (replacing && sync_ == Sync::before_rename && ::fsync(fd_) != 0) {
    return fail(errno);
  }
  // A signal that came during the sync ends the run before the name moves.
  stop_if_signalled();
  if (unnamed_ && !name_unnamed()) return false;
  unnamed_ = false;
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && errno != EINTR) return fail(errno);
  if (!temporary_.empty()) {
    if (!take_target_name()) return fail(errno);
    temporary_.clear();
  }
  return true;
}

// ext4 writes a file's data out before it is renamed over another one (so
// that a crash cannot leave it empty), which was a tenth of a headless
// run's time. Exchanging the two names is not tied to that: the target's
// name goes from the old file to the complete new one in one step all the
// same, and the old file, now under the temporary name, is removed. Where
// the file system cannot exchange (or the target is gone), a rename does.
bool OutputFile::take_target_name() {
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(temporary_.c_str());
    return true;
  }
  return ::rename(temporary_.c_str(), target_.c_str()) == 0;
}

Status OutputFile::create(const std::string& path, Sync sync) {
  if (start(path, sync)) return {};
  return Failure{error_};
}

Status OutputFile::close() {
  if (finish()) return {};
  return Failure{error_};
}

namespace {

// The file a name lands in, for comparing: the link's end, and for one not
// there yet its folder made absolute.
struct Landing {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;
};

Landing landing_of(const std::string& name) {
  Landing landing;
  const std::string target = resolve_link(name).path;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    landing.exists = true;
    landing.device = info.st_dev;
    landing.inode = info.st_ino;
    return landing;
  }
  const auto slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  char* folder = ::realpath(directory_of(target).c_str(), nullptr);
  landing.path = (folder ? std::string(folder) : directory_of(target)) + "/" + base;
  std::free(folder);
  return landing;
}

}  // namespace

bool same_output_file(const std::string& a, const std::string& b) {
  const Landing first = landing_of(a);
  const Landing second = landing_of(b);
  if (first.exists != second.exists) return false;
  if (first.exists) return first.device == second.device && first.inode == second.inode;
  return first.path == second.path;
}

bool is_own_standard_output(const std::string& name) {
  const Resolved resolved = resolve_link(name);
  if (resolved.descriptor_alias) return own_descriptor(resolved.path) == STDOUT_FILENO;
  if (own_descriptor(name) == STDOUT_FILENO) return true;  // /dev/fd/1 without /proc behind it
  struct stat output {};
  struct stat named {};
  if (::fstat(STDOUT_FILENO, &output) != 0 || ::stat(resolved.path.c_str(), &named) != 0) {
    return false;
  }
  // A terminal or /dev/null named by its own name is a device shared with
  // others, not this run's output.
  return (S_ISREG(named.st_mode) || S_ISFIFO(named.st_mode) || S_ISSOCK(named.st_mode)) &&
         named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

}  // namespace pmdc
