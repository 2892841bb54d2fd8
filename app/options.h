// The options a user gives one run, before the data file name:
//   pmdc [OPTIONS] [motor-data-file]
//   pmdc --compare [OPTIONS] FILE...
// Words starting with "--" before the file name are options and "--" ends
// them; the words after the file name are ignored, as they always were,
// except in a comparison, where every one of them names a motor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "motor/gear.h"
#include "motor/operating_point.h"

namespace pmdc {

// One --at: the load as typed and as read.
struct LoadRequest {
  std::string text;  // "torque=20"
  Load load = Load::current;
  double value = 0;
  bool output = false;  // output_torque= or output_speed=: the shaft behind the gear
};

struct Options {
  bool help = false;
  bool version = false;
  bool report = false;
  bool no_chart = false;
  std::optional<std::string> csv;   // "-" is standard output
  std::optional<std::string> json;  // "-" is standard output
  std::vector<LoadRequest> at;
  std::optional<std::string> data_file;
  // --compare: the motors, every file named after the options (data_file
  // stays unset).
  bool compare = false;
  std::vector<std::string> motor_files;
  // What-if: the motor run at another supply, or with its winding at
  // another temperature; a gearbox given here rather than in the file.
  std::optional<double> supply_V;
  // Every voltage of --supply: one, or for a comparison several (each
  // motor is compared at each); supply_V is the first.
  std::vector<double> supplies;
  std::optional<double> winding_C;
  std::optional<Gear> gear;

  // A load behind the gear among the --at loads.
  bool has_output_load() const;

  // The chart and its key wait follow only when nothing asked to end
  // before. A comparison draws the loads on its chart, and a table asked
  // of it is the whole answer (a catalogue run draws nothing).
  bool shows_chart() const {
    if (compare) return !report && !csv && !json && !no_chart;
    return !report && at.empty() && !no_chart;
  }
  // What --report or --at print on standard output.
  bool prints_text() const { return report || (!compare && !at.empty()); }
  // Results on standard output: the dialogue then goes to standard error,
  // so that what a script reads is the result alone.
  bool writes_standard_output() const { return prints_text() || csv == "-" || json == "-"; }
};

struct ParsedOptions {
  Options options;
  std::optional<std::string> warning;  // the one warning about ignored option words
};

// args: the arguments after the program name. --help and --version end the
// parse where they stand: what follows them is not looked at. A failure
// names the word at fault.
Result<ParsedOptions> parse_options(const std::vector<std::string>& args);

// Two results on one stream could not be told apart by whoever reads it:
// standard output takes one kind at most, and --csv and --json two files.
Status check_result_streams(const Options& options);

}  // namespace pmdc
