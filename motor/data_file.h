// The motor data file opened for reading, line by line, by the file's own
// rules: a line ends at CR (one LF after it skipped) or at a lone LF; at
// most 255 characters are kept; the file ends at its physical end or at the
// first byte 26.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace pmdc {

class InputFile;

class DataFile {
 public:
  DataFile();
  ~DataFile();
  DataFile(DataFile&&) noexcept;
  DataFile& operator=(DataFile&&) noexcept;

  bool open(const std::string& path);  // false when it cannot be opened for reading
  void close();
  bool is_open() const;
  bool at_end();                // physical end or byte 26 next
  std::string read_line();      // precondition: !at_end()

 private:
  std::unique_ptr<InputFile> file_;
};

}  // namespace pmdc
