// A file read byte by byte through a buffer, with a bound on how much is
// read at all, so that a device that never ends (or a huge file) cannot
// keep a reader busy for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pmdc {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // False when the path cannot be opened for reading or names a directory.
  bool open(const std::string& path, std::uint64_t max_bytes);
  void close();
  bool is_open() const { return fd_ >= 0; }

  // The next byte (0..255), or -1 at the end: the physical end, a read
  // error, or max_bytes used up.
  int peek();
  int get();

 private:
  bool refill();

  int fd_ = -1;
  std::uint64_t remaining_ = 0;  // bytes that may still be read from the file
  unsigned char buffer_[4096] = {};
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool ended_ = false;
};

}  // namespace pmdc
