// The winding's heat: its resistance and the magnets' constants against
// temperature, the steady winding temperature at a load (copper losses
// through the thermal resistance to the ambient air), and the continuous
// limit, where that temperature reaches the most the winding may take.
#pragma once

#include <optional>

#include "motor/extended.h"
#include "motor/operating_point.h"
#include "motor/winding.h"

namespace pmdc {

struct MotorState;

// The resistance of the winding at T, and the factor KE and KT carry there,
// from the motor's own values at Winding::at_C.
Extended resistance_at(const MotorState& motor, double T);
Extended magnet_factor(const MotorState& motor, double T);

// The motor with its winding at T: RC, KE and KT moved there, at_C = T.
// The envelope is left for the caller to compute. Precondition: the
// resistance and the magnets' factor are above zero at T.
MotorState motor_at_temperature(const MotorState& motor, double T);

// The steady winding temperature at a fixed current, in closed form:
// nullopt where the copper losses grow faster with the temperature than
// the heat flows away (thermal runaway). Precondition: motor.thermal.
std::optional<double> steady_temperature_at_current(const MotorState& motor, double AMPS);

// Where the steady temperature reaches the winding's maximum.
struct ContinuousLimit {
  double thermal_AMPS = 0;  // the current that heats the winding to its maximum
  double AMPS = 0;          // the limit: the smaller of that and the nominal current
  double winding_C = 0;     // the steady temperature at AMPS
  double resistance_ohm = 0;
  double RPM = 0;             // the motor with its winding at winding_C, at AMPS
  double INOZ = 0;            // output torque there
  bool beyond_stall = false;  // AMPS exceeds the stall current: it may stall for ever
};

// nullopt for a motor without a ThermalLimit.
std::optional<ContinuousLimit> continuous_limit(const MotorState& motor);

// A load's point with the winding at its steady temperature, the two solved
// together (the current at a torque or a speed moves with the resistance).
struct SteadyPoint {
  enum class Kind { steady, runaway, outside };
  Kind kind = Kind::steady;
  OperatingPoint point;  // of the motor at winding_C (steady only)
  double winding_C = 0;
  double resistance_ohm = 0;
};

// Precondition: motor.thermal and its envelope computed. Outside: the
// load lies outside the envelope of the motor, cold or at its steady
// temperature.
SteadyPoint steady_point_at(const MotorState& motor, Load load, double value);

// Why a thermal description cannot be used, or nullopt: a maximum not
// above the ambient air, a thermal resistance not above zero, a resistance
// that would reach zero between the ambient temperature and the maximum.
std::optional<const char*> thermal_problem(const MotorState& motor);

}  // namespace pmdc
