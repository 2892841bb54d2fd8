/*
 * Cuts a byte stream into lines, stores parsed values in a MotorState one parameter at a time, and
 * writes such a state back as lines. A caller has to ask at_data_end before read_data_line, since
 * a blank line and the end both give an empty string. DataFileFields::take depends on the field
 * left due by the call before it.
 */
#include "formats/data_file.h"

#include <array>

#include "motor/extended.h"
#include "motor/motor_state.h"
#include "motor/number_field.h"

namespace pmdc {
namespace {

constexpr int CR = 13, LF = 10, END_OF_FILE_MARK = 26;

}  // namespace

bool at_data_end(ByteSource& bytes) {
  const int next = bytes.peek();
  return next < 0 || next == END_OF_FILE_MARK;
}

std::string read_data_line(ByteSource& bytes) {
  std::string line;
  for (;;) {
    const int byte = bytes.peek();
    if (byte < 0 || byte == END_OF_FILE_MARK) break;  // the mark stays: the file is at its end
    bytes.get();
    if (byte == LF) break;  // files written on Linux end lines with LF alone
    if (byte == CR) {
      // Left in place, the LF of a CR LF pair would be read as a blank line, which means a value
      // to be solved.
      if (bytes.peek() == LF) bytes.get();
      break;
    }
    // Characters past the limit are still taken from the source, so the next call starts at the
    // next line.
    if (line.size() < MAX_LINE) line += static_cast<char>(byte);
  }
  return line;
}

const char* field_name(MotorField field) {
  switch (field) {
    case MotorField::VS:
      return "VS";
    case MotorField::KE:
      return "KE";
    case MotorField::KT:
      return "KT";
    case MotorField::FS:
      return "FS";
    case MotorField::FD:
      return "FD";
    case MotorField::RC:
      return "RC";
  }
  return "";
}

bool must_be_above_zero(MotorField field) {
  return field != MotorField::FS && field != MotorField::FD;
}

bool can_be_solved(MotorField field) {
  return field != MotorField::VS;
}

void DataFileFields::take(MotorState& motor, double value, bool blank) {
  if (!next_) return;
  // The solver clears the FIND flags as it goes; the sources keep for the
  // reports how each value came to be.
  ParameterSources& sources = motor.sources;
  const Source given_or_solved = blank ? Source::solved : Source::given;
  switch (*next_) {
    case MotorField::VS:
      motor.VS = value;
      // blank is not looked at for the supply, so a caller must refuse it first (can_be_solved).
      sources.VS = Source::given;
      next_ = MotorField::KE;
      return;
    case MotorField::KE:
      motor.KE = value;
      motor.FINDKE = blank;
      if (!blank) {
        motor.KT = TE * Extended{motor.KE};
        motor.FINDKT = false;
      }
      sources.KE = given_or_solved;
      sources.KT = blank ? Source::solved : Source::from_ke;
      // A given KE settles KT too, so FS is due; after a blank one KT is due, and a value there
      // clears FINDKE.
      next_ = blank ? MotorField::KT : MotorField::FS;
      return;
    case MotorField::KT:
      motor.KT = value;
      motor.FINDKT = blank;
      if (!blank) {
        motor.KE = Extended{motor.KT} / TE;
        motor.FINDKE = false;
      }
      sources.KE = blank ? Source::solved : Source::from_kt;
      sources.KT = given_or_solved;
      next_ = MotorField::FS;
      return;
    case MotorField::FS:
      motor.FS = value;
      motor.FINDFS = blank;
      sources.FS = given_or_solved;
      next_ = MotorField::FD;
      return;
    case MotorField::FD:
      motor.FD = value;
      motor.FINDFD = blank;
      sources.FD = given_or_solved;
      next_ = MotorField::RC;
      return;
    case MotorField::RC:
      motor.RC = value;
      motor.FINDRC = blank;
      sources.RC = given_or_solved;
      next_.reset();
      return;
  }
}

std::string format_data_file(const MotorState& motor) {
  std::string text;
  // KT has no line: after a written KE, take expects FS and would store KT there.
  for (const double value : std::array{motor.VS, motor.KE, motor.FS, motor.FD, motor.RC}) {
    text += format_number_field(value);
    text += "\r\n";
  }
  return text;
}

}  // namespace pmdc
