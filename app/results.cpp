// Order of a delivery: every --at is checked against the envelope first, so
// that a load outside it leaves no file behind; then the text, then the files.
#include "app/results.h"

#include <cmath>
#include <utility>
#include <vector>

#include "app/stop.h"
#include "chart/curve_table.h"
#include "common/shown_text.h"
#include "formats/curve_data.h"
#include "formats/report.h"
#include "host/files/standard_output.h"
#include "motor/gear.h"
#include "motor/thermal.h"

namespace pmdc {
namespace {

// gear is set only for a load typed for the output shaft; the limits are then converted, so the
// message speaks of the shaft the user meant. Speed is worded from high to low because no load is
// the fast end.
std::string range_text(Load load, const LoadRange& range, const std::optional<Gear>& gear) {
  switch (load) {
    case Load::current:
      return "the current runs from " + report_number(range.low) + " A (no load) to " +
             report_number(range.high) + " A (stall)";
    case Load::torque: {
      if (!gear) {
        return "the torque runs from 0 (no load) to " + report_number(range.high) +
               " In*Oz (stall)";
      }
      // Only the torque is filled in, since the torque on the output shaft is all that is read
      // back.
      OperatingPoint stall;
      stall.INOZ = range.high;
      return "the output torque runs from 0 (no load) to " +
             report_number(output_shaft(*gear, stall).INOZ) + " In*Oz (stall)";
    }
    case Load::speed: {
      if (!gear) {
        return "the speed runs from " + report_number(range.high) +
               " RPM (no load) down to 0 (stall)";
      }
      OperatingPoint no_load;
      no_load.RPM = range.high;
      return "the output speed runs from " + report_number(output_shaft(*gear, no_load).RPM) +
             " RPM (no load) down to 0 (stall)";
    }
  }
  return {};
}

// A load typed as a limit is printed is at that limit, though the limit
// itself lies a little inside or outside what was printed.
double at_printed_limit(double value, const LoadRange& range) {
  // A stall current of 12.34567 A is printed as 12.3457. Typed back, that lies 0.00003 A above the
  // real limit and would be refused, so a value within half a printed unit is replaced by the
  // limit itself.
  for (const double limit : {range.low, range.high}) {
    if (std::fabs(value - limit) <= report_half_unit(limit)) return limit;
  }
  return value;
}

// The motor's load for a load on the output shaft.
double motor_value(const MotorState& motor, Load load, double output) {
  // Only torque and speed arrive here, because read_load sets output for those two alone. The
  // motor must have a gear.
  return load == Load::torque ? motor_torque_for_output(*motor.gear, output)
                              : motor_speed_for_output(*motor.gear, output);
}

// The load the motor takes: an output load behind the gear, and one typed
// as a limit is printed at that limit, on the shaft it was typed for.
double motor_load(const MotorState& motor, const LoadRequest& request) {
  const LoadRange range = load_range(motor, request.load);
  if (!request.output) return at_printed_limit(request.value, range);
  for (const double limit : {range.low, range.high}) {
    OperatingPoint at_limit;
    // The limit is either a torque or a speed, and both fields get it so that one conversion
    // serves both cases. Only the field that fits the load is read below.
    at_limit.INOZ = limit;
    at_limit.RPM = limit;
    const ShaftPoint shaft = output_shaft(*motor.gear, at_limit);
    const double printed = request.load == Load::torque ? shaft.INOZ : shaft.RPM;
    // The comparison is made on the output shaft, but the motor's own limit is returned.
    // Converting the typed value back through the gear could land just outside the envelope.
    if (std::fabs(request.value - printed) <= report_half_unit(printed)) return limit;
  }
  return motor_value(motor, request.load, request.value);
}

Status open_one(const std::optional<std::string>& name, const char* option,
                const std::vector<std::string>& motor_files, std::optional<OutputFile>& file) {
  // No name, or "-", is a success that leaves file unset; write_file relies on this and handles
  // "-" before it touches the file.
  if (!name || *name == "-") return {};
  const std::string shown = std::string(option) + " " + escaped(*name);
  // Compared before create() is called, so that a clash with the motor's data is found while
  // nothing has been created under that name.
  for (const std::string& motor_file : motor_files) {
    if (same_output_file(*name, motor_file)) {
      return Failure{shown + ": that is the motor data file"};
    }
  }
  file.emplace();
  if (Status created = file->create(*name); !created) {
    return Failure{shown + ": cannot be created: " + created.error()};
  }
  return {};
}

Status check_screenshot(const std::string& screenshot, const std::vector<std::string>& motor_files,
                        const Options& o) {
  const std::string shown = "PMDC_SCREENSHOT " + escaped(screenshot);
  for (const std::string& motor_file : motor_files) {
    if (same_output_file(screenshot, motor_file)) {
      return Failure{shown + ": that is the motor data file"};
    }
  }
  // Results bound for standard output have no file to clash with, so "-" is skipped.
  if (o.csv && *o.csv != "-" && same_output_file(screenshot, *o.csv)) {
    return Failure{shown + ": --csv names the same file"};
  }
  if (o.json && *o.json != "-" && same_output_file(screenshot, *o.json)) {
    return Failure{shown + ": --json names the same file"};
  }
  return {};
}

}  // namespace

ResultOutputs::ResultOutputs() : ResultOutputs(write_standard_output) {}

// Taking the writer as a parameter lets a caller send the text somewhere other than the real
// standard output.
ResultOutputs::ResultOutputs(StandardOutput standard_output)
    : standard_output_(std::move(standard_output)) {}

// Outputs are compared by the file they land in, not by how they are spelt:
// one would silently replace the other, or the motor data file.
Status ResultOutputs::open(const Options& options, const std::optional<std::string>& screenshot) {
  // A copy is kept because the names may be rewritten below and because deliver() works from it
  // later. open() therefore has to come before deliver().
  options_ = options;
  // A path that leads to this process's own standard output becomes "-", so that the stream check
  // after the loop counts it like one typed that way.
  for (std::optional<std::string>* name : {&options_.csv, &options_.json}) {
    if (*name && **name != "-" && is_own_standard_output(**name)) *name = "-";
  }
  if (Status streams = check_result_streams(options_); !streams) return streams;
  const Options& o = options_;
  // check_result_streams has compared only the spelling. This catches two spellings of one file,
  // such as "out.txt" and "./out.txt".
  if (o.csv && o.json && *o.csv != "-" && *o.json != "-" && same_output_file(*o.csv, *o.json)) {
    return Failure{"--csv and --json name the same file " + escaped(*o.csv)};
  }
  // Both ways of naming a motor are gathered, so a single run and a comparison protect their input
  // files alike.
  std::vector<std::string> motor_files = o.motor_files;
  if (o.data_file) motor_files.push_back(*o.data_file);
  if (screenshot) {
    if (Status shot = check_screenshot(*screenshot, motor_files, o); !shot) return shot;
  }
  // All the clashes between outputs are checked by now, so files are created only for a consistent
  // set of names.
  if (Status csv = open_one(o.csv, "--csv", motor_files, csv_); !csv) return csv;
  return open_one(o.json, "--json", motor_files, json_);
}

Result<SizedPoint> point_at_load(const MotorState& motor, const LoadRequest& request,
                                 bool winding_held) {
  const double value = motor_load(motor, request);
  // The point with the motor as it stands comes first: it is the envelope check, and it is also
  // the answer when no thermal data applies.
  const std::optional<OperatingPoint> point = operating_point_at(motor, request.load, value);
  if (!point) {
    // A load typed for the motor shaft is answered with motor limits, even when the motor has a
    // gear.
    const std::optional<Gear> gear = request.output ? motor.gear : std::nullopt;
    return Failure{"--at " + escaped(request.text) + ": outside the operating envelope, where " +
                   range_text(request.load, load_range(motor, request.load), gear) + "."};
  }
  // A winding held at a temperature by the options stays there; otherwise
  // the point is where the winding settles.
  if (!motor.thermal || winding_held) return sized_point(motor, *point);
  // The same load is solved again with the winding at the temperature it brings about. Heating can
  // move the load out of the envelope although the first check passed, hence the separate failure
  // at the end.
  const SteadyPoint steady = steady_point_at(motor, request.load, value);
  switch (steady.kind) {
    case SteadyPoint::Kind::steady:
      return sized_point(motor, steady.point, steady.winding_C);
    case SteadyPoint::Kind::runaway:
      // With no steady temperature to report, the point of the unheated calculation is given and
      // the winding temperature is passed as absent.
      return sized_point(motor, *point, std::nullopt);
    case SteadyPoint::Kind::outside:
      break;
  }
  return Failure{"--at " + escaped(request.text) +
                 ": outside the operating envelope of the motor with its winding at the "
                 "temperature that load would bring."};
}

std::optional<SizedPoint> ResultOutputs::point_for(Console& console, const MotorState& motor,
                                                   const LoadRequest& request) const {
  // A temperature set with --winding-temperature is what holds the winding; the steady state is
  // then not sought.
  Result<SizedPoint> point = point_at_load(motor, request, options_.winding_C.has_value());
  if (!point) {
    bell_line(console, point.error());
    return std::nullopt;
  }
  return std::move(point).value();
}

int ResultOutputs::deliver(Console& console, const MotorState& motor,
                           const std::vector<std::string>& changes, const DescribedRun* described) {
  std::vector<NamedPoint> points;
  bool outside = false;
  // The loop goes on after a failure, so each load outside the envelope gets its own message in
  // one run.
  for (const LoadRequest& request : options_.at) {
    if (const std::optional<SizedPoint> point = point_for(console, motor, request)) {
      points.push_back({request.text, *point});
    } else {
      outside = true;
    }
  }
  if (outside) {
    // The output files are dropped without being closed through write_file, and no text has been
    // written yet.
    csv_.reset();
    json_.reset();
    return 1;
  }

  std::string text;
  // The report lists the changes itself, so "Run as asked" is added only when points are printed
  // without it.
  if (options_.report) {
    const std::vector<std::string> lines =
        described
            ? described_report_lines(motor, described->described.name, described->check, changes)
            : report_lines(motor, changes);
    for (const std::string& line : lines) text += line + "\n";
  } else if (!points.empty() && !changes.empty()) {
    // The points alone still say which motor they are of.
    text += "Run as asked\n";
    for (const std::string& change : changes) text += "  " + change + "\n";
  }
  for (const NamedPoint& p : points) {
    // A blank line separates blocks but does not open the output when the first point is the first
    // text.
    if (!text.empty()) text += "\n";
    for (const std::string& line : operating_point_lines(p.point, p.load)) text += line + "\n";
  }
  std::vector<SizedPoint> table;
  // The table is worked out only when a file format needs it, and once for both.
  if (options_.csv || options_.json) table = curve_table(motor);
  // The two builders capture locals by reference, which is sound because write() calls them before
  // deliver() returns. Each is called only if its option was given.
  return write(
      console, text, [&table] { return curve_csv(table); },
      [&] {
        if (!described) return motor_json(motor, points, table, changes);
        const DatasheetResults datasheet{described->described.name, described->check};
        return motor_json(motor, points, table, changes, &datasheet);
      });
}

int ResultOutputs::write(Console& console, const std::string& text,
                         const std::function<std::string()>& csv,
                         const std::function<std::string()>& json) {
  // No text counts as written, so a run that only makes files does not fail for want of output.
  bool written = text.empty() || write_out(console, text);
  // With &= the right side runs even after a failure, so an unwritable CSV does not keep the JSON
  // from being written. Any failure still makes the result 1.
  if (options_.csv) written &= write_file(console, options_.csv, csv_, "CSV", csv());
  if (options_.json) written &= write_file(console, options_.json, json_, "JSON", json());
  return written ? 0 : 1;
}

bool ResultOutputs::write_out(Console& console, const std::string& text) {
  const Status written = standard_output_(text);
  if (!written)
    bell_line(console, "Standard output could not be written: " + written.error() + ".");
  return written.ok();
}

bool ResultOutputs::write_file(Console& console, const std::optional<std::string>& name,
                               std::optional<OutputFile>& file, const char* kind,
                               const std::string& text) {
  // This has to come first: for "-" no file was opened, and using file would dereference an empty
  // optional.
  if (*name == "-") return write_out(console, text);
  file->write(text);
  // The outcome is taken from close(), so the file counts as written only once that succeeds.
  const Status closed = file->close();
  if (!closed) {
    bell_line(console, std::string(kind) + " file \"" + escaped(*name) +
                           "\" could not be written: " + closed.error() + ".");
  }
  file.reset();
  return closed.ok();
}

}  // namespace pmdc
