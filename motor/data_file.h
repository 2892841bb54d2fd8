// The motor data file, both ways. Read: a line ends at CR (one LF after it
// skipped) or at a lone LF; at most 255 characters are kept; the file ends at
// its physical end or at the first byte 26; the lines hold VS, KE (or, when
// KE is blank, KT on the line after), FS, FD and RC, a blank line leaving
// the value to be solved. Written: the five solved values VS, KE, FS, FD,
// RC, one number field and CR LF each.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace pmdc {

class InputFile;
struct MotorState;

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

// The parameters of the file in their order, whatever they are read from: the
// file's lines while they last, then the console's answers.
enum class MotorField { VS, KE, KT, FS, FD, RC };

// Zero is refused for these (a voltage, a constant, a resistance); the
// frictions may be zero.
bool must_be_above_zero(MotorField field);
// The supply voltage is never solved: a blank one cannot stand.
bool can_be_solved(MotorField field);

// Walks the fields in file order and stores each value, keeping KE and KT
// linked: a given KE sets KT, and KT is read only when KE is blank.
class DataFileFields {
 public:
  // The field the next value fills; nullopt once all are in.
  std::optional<MotorField> next() const { return next_; }
  // Stores the value of next() (blank: to be solved) and moves on.
  void take(MotorState& motor, double value, bool blank);

 private:
  std::optional<MotorField> next_ = MotorField::VS;
};

// The whole file as saved: VS, KE, FS, FD and RC.
std::string format_data_file(const MotorState& motor);

}  // namespace pmdc
