// The one writer of whole files (the saved motor, the screenshot): written
// whole or not at all. A regular file (or a new one) is written to a
// temporary file beside it and renamed over it on close, so an existing file
// is either replaced completely or left as it was; a symbolic link is
// followed and its target replaced; a device or a pipe is written directly,
// since it cannot be replaced; a read-only file is refused; a replaced file
// keeps its mode (and, for root, its owner), a new one gets 0666 less the
// umask.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace pmdc {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // abandons what was not closed: the target stays as it was
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Whether close waits for the data to reach the disk before the rename,
  // so that a crash cannot leave an empty file where the old one was.
  enum class Sync { before_rename, none };

  // Fails, with the host's reason, when the file cannot be created.
  Status create(const std::string& path, Sync sync = Sync::before_rename);
  // Kept in memory until close, where everything reaches the file at once.
  void write(std::string_view text);
  void write(std::span<const std::uint8_t> bytes);
  // Done when every byte reached the file and it took the target's name;
  // on a failure the target is as it was before create.
  Status close();
  bool is_open() const { return fd_ >= 0; }

  // The errno behind the last failure, 0 when there was none.
  int error_number() const { return error_number_; }

 private:
  bool start(const std::string& path, Sync sync);
  bool finish();
  bool fail(int error);
  void abandon();
  bool open_descriptor_alias();
  bool name_unnamed();
  bool take_target_name();

  std::string target_;     // the name the data ends under
  std::string temporary_;  // empty when writing directly
  bool unnamed_ = false;   // an O_TMPFILE file, named on close
  std::string pending_;
  std::string error_;
  int error_number_ = 0;
  int fd_ = -1;
  Sync sync_ = Sync::before_rename;
};

// Whether two output names end in the same file, however spelt: the same
// device and inode where the file exists, else the same resolved folder and
// name (links followed as the writer follows them).
bool same_output_file(const std::string& a, const std::string& b);

// Whether the name stands for this process's own standard output:
// /dev/stdout and the like, or the very file or pipe it writes to.
bool is_own_standard_output(const std::string& name);

}  // namespace pmdc
