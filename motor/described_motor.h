// A motor as its datasheet describes it, every value in SI; the six
// parameters derived from it, and the check of the values it lists against
// those the model computes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "motor/motor_state.h"
#include "motor/units.h"

namespace pmdc {

// nullopt where the description does not give the value. The members are
// named as the description's keys.
struct DescribedMotor {
  using Value = std::optional<long double>;
  std::string name;
  Value voltage;                 // V, the supply voltage VS
  Value terminal_resistance;     // ohm, RC
  Value torque_constant;         // N*m/A
  Value speed_constant;          // rad/(s*V)
  Value back_emf_constant;       // V*s/rad
  Value no_load_current;         // A
  Value friction_torque;         // N*m
  Value viscous_damping;         // N*m*s/rad
  Value no_load_speed;           // rad/s
  Value stall_torque;            // N*m
  Value stall_current;           // A
  Value max_efficiency;          // a fraction
  Value max_efficiency_current;  // A
  Value max_output_power;        // W
  Value speed_torque_gradient;   // rad/s per N*m
  // The winding's heat and the continuous limit.
  Value max_winding_temperature;             // degrees C
  Value thermal_resistance_winding_housing;  // K/W
  Value thermal_resistance_housing_ambient;  // K/W
  Value thermal_resistance;                  // K/W, winding to ambient in one
  Value ambient_temperature;                 // degrees C
  Value resistance_temperature;              // degrees C, where terminal_resistance holds
  Value copper_temperature_coefficient;      // per K
  Value magnet_temperature_coefficient;      // per K
  Value nominal_current;                     // A
  // A gearbox behind the shaft.
  Value gear_ratio;       // motor turns per output turn
  Value gear_efficiency;  // a fraction
};

// The six parameters in the program's units with their sources, nothing left
// to solve. In SI the torque and back-EMF constants are one number, so a
// missing one is the other; with neither, the no-load speed and current give
// it. The friction is the torque the no-load current drives less the damping
// at the no-load speed the model itself has at that current. A failure says
// what is missing and what would do.
Result<MotorState> motor_from_description(const DescribedMotor& described);

// The six parameters back in SI, for a description of a motor, with the
// winding's heat and the gear where the motor has them.
DescribedMotor description_of(const MotorState& motor, const std::string& name);

// The greatest deviation a listed value may have before it is warned about.
inline constexpr double WARN_PERCENT = 10;

// One listed value beside what the model computes.
struct CheckRow {
  const char* what;  // "no-load speed"
  const char* key;   // "no_load_speed"
  Dimension dimension;
  long double listed = 0;        // SI
  long double computed = 0;      // SI
  double deviation_percent = 0;  // (computed - listed) / listed
  const char* cause;             // the usual cause of a large deviation
  bool warn() const;
};

// Precondition: motor is the one derived from described, with its envelope.
std::vector<CheckRow> datasheet_check(const DescribedMotor& described, const MotorState& motor);

}  // namespace pmdc
