// The motor data file being read: its lines by the data file's rules, from
// a bounded reader, so a device that never ends cannot hold the run.
#pragma once

#include <memory>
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
  bool at_end();            // physical end or byte 26 next
  std::string read_line();  // precondition: !at_end()

 private:
  std::unique_ptr<InputFile> file_;
};

// The motor's file as the dialogue knows it: the name read from or saved
// to, the data file while its lines are read, and the motor's own name
// where a description gave one.
struct MotorFile {
  std::string FILENAME;
  DataFile DATAFILE;
  std::string NAME;
};

}  // namespace pmdc
