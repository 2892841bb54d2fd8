// The motor data file, both ways. Read: a line ends at CR (one LF after it
// skipped) or at a lone LF; at most 255 characters are kept; the file ends at
// its physical end or at the first byte 26; the lines hold VS, KE (or, when
// KE is blank, KT on the line after), FS, FD and RC, a blank line leaving
// the value to be solved. Written: the five solved values VS, KE, FS, FD,
// RC, one number field and CR LF each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pmdc {

struct MotorState;

// Longest line kept; the console's answers have the same limit.
inline constexpr std::size_t MAX_LINE = 255;
// A motor file is a handful of short lines; reading stops after this much,
// so a device such as /dev/zero or a huge file of junk cannot hold the run.
inline constexpr std::uint64_t MAX_DATA_FILE_BYTES = 1 << 20;

// The bytes of a data file as they are read: the next one (0..255) or -1 at
// the end, looked at or taken.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int peek() = 0;
  virtual int get() = 0;
};

// The physical end or byte 26 is next.
bool at_data_end(ByteSource& bytes);
// The next line without its end (at most MAX_LINE characters kept); the
// byte 26 mark is left in place.
std::string read_data_line(ByteSource& bytes);

// The parameters of the file in their order, whatever they are read from: the
// file's lines while they last, then the console's answers.
enum class MotorField { VS, KE, KT, FS, FD, RC };

// Zero is refused for these (a voltage, a constant, a resistance); the
// frictions may be zero.
bool must_be_above_zero(MotorField field);
// The field's name as messages and the page's fields give it: "VS" .. "RC".
const char* field_name(MotorField field);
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
