// Several motors acquired in one run, each exactly as a single run acquires
// it, and each --at load looked up for each: the numbers every view of a
// comparison shows (the side-by-side report, the catalogue table, the chart).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "host/console/console.h"
#include "motor/motor_state.h"
#include "motor/operating_point.h"
#include "motor/sized_point.h"

namespace pmdc {

struct ComparedMotor {
  std::string file;  // as named on the command line
  std::string name;  // what the views call it
  // Unset when the motor failed; failure then holds the line that said why.
  std::optional<MotorState> motor;
  std::string failure;
  // One per --at, in order; unset where the load lies outside the envelope
  // (or, for a load behind a gear, the motor has none).
  std::vector<std::optional<SizedPoint>> points;

  bool failed() const { return !motor.has_value(); }
};

// One motor: acquired, solved, run as the options ask (--supply and the
// like) and its loads looked up, on the console given. A motor that stops
// (no file, a stall, input that ended) is returned failed, with the stop's
// line; a stop by a signal ends the run as always.
ComparedMotor compare_one(Console& console, const std::string& file, const Options& options,
                          const std::string& heading);

// Every motor the options name, in their order; with a list of supply
// voltages, each motor at each of them in turn.
std::vector<ComparedMotor> compare_motors(Console& console, const Options& options);

// The heading before the first prompt of motor number (from 1) of count.
std::string motor_heading(std::size_t number, std::size_t count, const std::string& file);

}  // namespace pmdc
