// What the page shows for the values in its fields: each field's refusal,
// the no-load points still to give, the model's failure, or the motor with
// its chart drawn on the emulated adapter, the report, the curve table and
// the files a user takes away. Pure: the browser entry point and the native
// tools that check the page's numbers share it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/curve_data.h"
#include "formats/motor_description.h"
#include "motor/motor_state.h"
#include "pc/vga/adapter.h"
#include "pc/vga/geometry.h"

namespace pmdc::web {

// The fields by the names the page's address uses: VS, KE (or KT), FS, FD,
// RC, and V1, N1, V2, N2... for the no-load points. A key left out is empty.
using Fields = std::map<std::string, std::string>;

// "KEY=value" lines, as the page hands them over.
Fields fields_from_lines(const std::string& lines);

struct PageState {
  std::map<std::string, std::string> refusals;  // field name -> the line refusing its value
  std::uint16_t points_asked = 0;               // no-load points the blanks ask for
  bool complete = false;                        // every value in and accepted
  std::optional<std::string> failure;           // the model's line, once complete
  std::optional<MotorState> motor;              // solved, with its envelope
  std::optional<DatasheetResults> datasheet;    // a description's name and check
};

// The dialogue's checks and the model, without the chart.
PageState evaluate(const Fields& fields);

// A motor data file read as the program reads the file it is given: line
// after line for the field in turn, a refused line reported and the next
// one taken for the same field, up to MAX_DATA_FILE_BYTES.
struct DataFileReading {
  Fields fields;                      // each field's line as the file gave it
  std::vector<std::string> refusals;  // the first few: "line 2: Enter a positive number."
  std::size_t refused = 0;            // every refused line
  std::optional<std::string> unread;  // the field the file ended before
};
inline constexpr std::size_t MOST_REFUSALS_KEPT = 20;
DataFileReading read_data_file(std::string_view bytes);

// The reading as JSON: {"fields":{..},"refusals":[..],"refused":N,"unread":"FS" or null}.
std::string data_file_json(const DataFileReading& reading);

// A motor description (TOML, values in SI with their units): read, its six
// parameters derived, checked and the envelope computed, as a description
// named on the command line, and its listed values checked against the
// envelope. A failure is the reader's or the model's line.
struct DescriptionState {
  PageState state;
  std::vector<std::string> warnings;  // the reader's: unknown keys
  std::vector<WrittenValue> values;   // its values as written, for the fields
};
DescriptionState evaluate_description(const std::string& text);

// A description's check, to add to the state's JSON: ,"check":[each row in
// its shown units],"check_warnings":[the lines of the deviations warned about].
std::string check_json(const std::vector<CheckRow>& check);

// The state's motor as a description file, every value in SI, under the
// name of the description it came from, as the program's save gives it.
std::string description_file(const PageState& state);

// The chart of a solved motor, drawn as the program draws it.
class ChartPicture {
 public:
  ChartPicture();
  // False when graphics could not be entered.
  bool draw(const MotorState& motor);
  // RGBA bytes, row by row, of what the adapter shows.
  const std::uint8_t* rgba() const { return rgba_.get(); }
  const vga::Adapter& adapter() const { return *adapter_; }

 private:
  std::unique_ptr<vga::Adapter> adapter_;
  // Zeroed in one stroke: built as a vector, its 1.2 MB were constructed a
  // byte at a time, a third of the page's first chart.
  static constexpr std::size_t RGBA_BYTES = std::size_t{vga::SCREEN_WIDTH} * vga::SCREEN_HEIGHT * 4;
  std::unique_ptr<std::uint8_t[]> rgba_;
};

// Everything the page shows for one state, as one JSON document; without
// the report, "solved" says whether report_json has one to give.
std::string state_json(const PageState& state, bool drawn, bool with_report = true);

// The report of a solved motor: {"parameters":[rows],"envelope":[rows]}.
// Apart from the state, so that the page puts the chart on the canvas
// before it builds the report's text.
std::string report_json(const MotorState& motor);

// The operating point at column x of the chart as JSON, or "null" outside
// the current range.
std::string point_json(const MotorState& motor, int x);

}  // namespace pmdc::web
