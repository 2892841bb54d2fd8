// A text file written whole or not at all. A regular file (or a new one) is
// written to a temporary file beside it and renamed over it on close, so an
// existing file is either replaced completely or left as it was; a device or
// a pipe is written directly, since it cannot be replaced.
#pragma once

#include <string>
#include <string_view>

namespace pmdc {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // abandons what was not closed: the target stays as it was
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // false when the file cannot be created; error() says why.
  bool create(const std::string& path);
  // Kept in memory until close, where everything reaches the file at once.
  void write(std::string_view text);
  // true when every byte reached the file and it took the target's name.
  // On false, error() says why and the target is as it was before create.
  bool close();
  bool is_open() const { return fd_ >= 0; }

  const std::string& error() const { return error_; }

 private:
  bool fail(int error);
  void abandon();

  std::string target_;     // the name the data ends under
  std::string temporary_;  // empty when writing directly
  std::string pending_;
  std::string error_;
  int fd_ = -1;
};

}  // namespace pmdc
