#include "app/value_prompts.h"

#include <string>

#include "app/stop.h"
#include "formats/data_file.h"
#include "formats/field_rules.h"
#include "formats/numeric_syntax.h"

namespace pmdc {

void stop_at_input_end(Console& console) {
  stop_with(console, "Console input ended before the motor data was complete.");
}

void GETVALUE(Console& console, DataFile& DATAFILE, std::string_view MESSAGE, double& VALUE,
              bool& FIND) {
  VALUE = 0;
  for (;;) {
    std::string TEMP;
    // The source is chosen afresh each time, so a file that runs out hands
    // over to the console within the same parameter.
    if (DATAFILE.is_open() && !DATAFILE.at_end()) {
      TEMP = DATAFILE.read_line();
    } else {
      console.write("Input motor ");
      console.write(MESSAGE);
      console.write(" : ");
      std::optional<std::string> line = console.read_line();
      if (!line) stop_at_input_end(console);
      TEMP = std::move(*line);
    }
    FIND = TEMP.empty();
    int ERROR = 0;
    if (!FIND) {
      // An answer longer than is read is refused whole: cut, it would read
      // as another number. (A data file line was already cut to its length.)
      const NumberReading reading = TEMP.size() > MAX_LINE
                                        ? NumberReading{0, static_cast<int>(MAX_LINE) + 1}
                                        : read_number(TEMP);
      VALUE = reading.value;
      ERROR = reading.error;
      if (ERROR == 0 && VALUE < 0) ERROR = 1;
      if (ERROR != 0) {
        bell_line(console, NOT_A_POSITIVE_NUMBER);
      }
    }
    if (FIND || ERROR == 0) return;
  }
}

void GETABOVE(Console& console, DataFile& DATAFILE, std::string_view MESSAGE, double& VALUE,
              bool& FIND) {
  for (;;) {
    GETVALUE(console, DATAFILE, MESSAGE, VALUE, FIND);
    if (!FIND && VALUE == 0) {
      bell_line(console, NOT_ABOVE_ZERO);
    }
    if (FIND || VALUE > 0) return;
  }
}

}  // namespace pmdc
