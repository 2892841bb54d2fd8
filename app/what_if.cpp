/*
 * Applies the gear, supply and winding temperature from the options to the motor in place,
 * collecting a report line for a changed supply or winding. The thermal description is checked
 * before anything is altered, and the envelope is recomputed once, after the last change.
 */
#include "app/what_if.h"

#include "formats/report.h"
#include "motor/envelope.h"
#include "motor/thermal.h"

namespace pmdc {
namespace {

std::string supply_line(const MotorState& motor, double volts) {
  return "supply voltage " + report_number(volts) +
         " V (--supply; the motor's own: " + report_number(motor.VS) + " V)";
}

std::string winding_line(const MotorState& motor, const MotorState& hot) {
  std::string line = "winding at " + report_number(hot.winding.at_C) +
                     " deg C (--winding-temperature): RC " + report_number(motor.RC) + " -> " +
                     report_number(hot.RC) + " Ohms";
  if (hot.KE != motor.KE) {
    line += ", KE " + report_number(motor.KE) + " -> " + report_number(hot.KE) + " V/KRPM, KT " +
            report_number(motor.KT) + " -> " + report_number(hot.KT) + " In*Oz/A";
  }
  return line;
}

}  // namespace

Result<std::vector<std::string>> run_as_asked(MotorState& motor, const Options& options) {
  if (const std::optional<const char*> problem = thermal_problem(motor)) {
    return Failure{std::string("The thermal description cannot be used: ") + *problem + "."};
  }
  if (options.gear) motor.gear = options.gear;
  std::vector<std::string> lines;
  if (options.supply_V) {
    // Built before VS is overwritten, because the line also quotes the motor's own voltage.
    lines.push_back(supply_line(motor, *options.supply_V));
    motor.VS = *options.supply_V;
  }
  if (options.winding_C) {
    const double T = *options.winding_C;
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!(resistance_at(motor, T) > 0) || !(magnet_factor(motor, T) > 0)) {
      return Failure{"--winding-temperature " + report_number(T) +
                     ": the winding's resistance or its constants would not be above zero there."};
    }
    const MotorState hot = motor_at_temperature(motor, T);
    lines.push_back(winding_line(motor, hot));
    motor = hot;
  }
  // A gear alone adds no line, so the envelope the motor came with is kept.
  if (!lines.empty()) compute_envelope(motor);
  return lines;
}

}  // namespace pmdc
