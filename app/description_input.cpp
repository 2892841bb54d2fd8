#include "app/description_input.h"

#include <cstdio>

#include "common/shown_text.h"
#include "formats/data_file.h"
#include "formats/motor_description.h"
#include "formats/report.h"
#include "host/files/input_file.h"
#include "host/program_stop.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc {
namespace {

[[noreturn]] void stop_reading(const std::string& path, const std::string& why) {
  terminal_rescue::send_held_output();
  std::fprintf(stderr, "pmdc: %s: %s\n", printable(path).c_str(), printable(why).c_str());
  throw ProgramStop{1, printable(path) + ": " + printable(why)};
}

// A file cut at the bound could read as a shorter description: one that
// reaches it is refused instead.
std::string file_text(const std::string& path) {
  InputFile file;
  if (!file.open(path, MAX_DATA_FILE_BYTES + 1)) stop_reading(path, "cannot be read");
  std::string text;
  for (int byte = file.get(); byte >= 0; byte = file.get()) text += static_cast<char>(byte);
  if (text.size() > MAX_DATA_FILE_BYTES) {
    stop_reading(path, "is larger than a motor description can be (1 MiB)");
  }
  return text;
}

}  // namespace

DescribedRun read_described_motor(MotorState& motor, MotorFile& file) {
  const Result<DescriptionReading> reading = read_motor_description(file_text(file.FILENAME));
  if (!reading) stop_reading(file.FILENAME, reading.error());
  for (const std::string& warning : reading->warnings) {
    terminal_rescue::send_held_output();
    std::fprintf(stderr, "pmdc: %s: warning: %s\n", printable(file.FILENAME).c_str(),
                 warning.c_str());
  }
  Result<MotorState> derived = motor_from_description(reading->motor);
  if (!derived) stop_reading(file.FILENAME, derived.error());
  motor = *derived;
  return DescribedRun{reading->motor, {}};
}

void check_described_motor(DescribedRun& run, const MotorState& motor) {
  run.check = datasheet_check(run.described, motor);
  for (const std::string& line : check_warnings(run.check)) {
    terminal_rescue::send_held_output();
    std::fprintf(stderr, "pmdc: warning: %s\n", line.c_str());
  }
}

}  // namespace pmdc
