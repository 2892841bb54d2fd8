// The winding's steady temperature T balances the copper losses against
// the heat that flows to the ambient air:
//   T = Ta + Rth * I^2 * R(T),  R(T) = R0 * (1 + a * (T - T0)),
// with R0 the resistance at the reference temperature T0. At a fixed
// current that is linear in T; at a torque or a speed the current itself
// moves with R(T) (and with the magnets), so the two are solved together by
// bisection on the balance.
#include "motor/thermal.h"

#include <cmath>

#include "motor/envelope.h"
#include "motor/equations.h"
#include "motor/motor_failure.h"
#include "motor/motor_state.h"

namespace pmdc {
namespace {

using X = Extended;

// The factor from the reference temperature to T of a linear coefficient.
X linear(X per_K, X reference_C, X T) {
  return 1.0L + per_K * (T - reference_C);
}

// The resistance at the reference temperature: the motor may be held at
// another one already.
X reference_resistance(const MotorState& m) {
  const Winding& w = m.winding;
  return X{m.RC} / linear(w.copper_per_K, w.reference_C, w.at_C);
}

// The current of a load in the motor with its winding at T, unrounded.
X load_current(const MotorState& m, Load load, X value, X T) {
  const X R = resistance_at(m, static_cast<double>(T));
  const X k = magnet_factor(m, static_cast<double>(T));
  const X KE = k * m.KE, KT = k * m.KT;
  if (load == Load::torque) {
    return (KE * (value + m.FS) + X{m.FD} * m.VS) / (KE * KT + X{m.FD} * R);
  }
  if (load == Load::speed) return (X{m.VS} - KE * value / 1000.0L) / R;
  return value;
}

bool model_holds(const MotorState& m, X T) {
  return resistance_at(m, static_cast<double>(T)) > 0 &&
         magnet_factor(m, static_cast<double>(T)) > 0;
}

// Heat in less heat out at T: positive while the winding still warms.
X balance(const MotorState& m, Load load, X value, X T) {
  const ThermalLimit& t = *m.thermal;
  const X I = load_current(m, load, value, T);
  return X{t.ambient_C} +
         X{t.resistance_K_per_W} * I * I * resistance_at(m, static_cast<double>(T)) - T;
}

// The first temperature above the ambient where the balance reaches zero:
// the winding warms from the ambient air and stops there. None within a
// million million kelvin, or none before the model itself fails, is runaway.
std::optional<double> solve_steady(const MotorState& m, Load load, X value) {
  const X Ta = m.thermal->ambient_C;
  if (!(balance(m, load, value, Ta) > 0)) return static_cast<double>(Ta);
  X low = Ta, high = Ta, rise = 1;
  for (int k = 0;; ++k, rise *= 2) {
    high = Ta + rise;
    if (k > 40 || !model_holds(m, high)) return std::nullopt;
    if (!(balance(m, load, value, high) > 0)) break;
    low = high;
  }
  for (int k = 0; k < 256; ++k) {
    const X middle = (low + high) / 2;
    if (middle == low || middle == high) break;
    (balance(m, load, value, middle) > 0 ? low : high) = middle;
  }
  return static_cast<double>((low + high) / 2);
}

// The point of the load with the winding at T, inside the envelope there.
SteadyPoint point_at_temperature(const MotorState& m, Load load, double value, double T) {
  SteadyPoint result;
  MotorState hot = motor_at_temperature(m, T);
  try {
    compute_envelope(hot);
  } catch (const MotorFailure&) {
    result.kind = SteadyPoint::Kind::outside;
    return result;
  }
  const std::optional<OperatingPoint> point = operating_point_at(hot, load, value);
  if (!point) {
    result.kind = SteadyPoint::Kind::outside;
    return result;
  }
  result.point = *point;
  result.winding_C = T;
  result.resistance_ohm = hot.RC;
  return result;
}

}  // namespace

Extended resistance_at(const MotorState& m, double T) {
  const Winding& w = m.winding;
  return reference_resistance(m) * linear(w.copper_per_K, w.reference_C, T);
}

Extended magnet_factor(const MotorState& m, double T) {
  const Winding& w = m.winding;
  return linear(w.magnet_per_K, w.reference_C, T) / linear(w.magnet_per_K, w.reference_C, w.at_C);
}

MotorState motor_at_temperature(const MotorState& m, double T) {
  MotorState hot = m;
  const X k = magnet_factor(m, T);
  hot.RC = static_cast<double>(resistance_at(m, T));
  hot.KE = static_cast<double>(k * m.KE);
  hot.KT = static_cast<double>(k * m.KT);
  hot.winding.at_C = T;
  return hot;
}

std::optional<double> steady_temperature_at_current(const MotorState& m, double AMPS) {
  const ThermalLimit& t = *m.thermal;
  const Winding& w = m.winding;
  // The rise the losses at the reference resistance would give, and how
  // much of it the rising resistance feeds back per kelvin.
  const X rise = X{t.resistance_K_per_W} * AMPS * AMPS * reference_resistance(m);
  const X left = 1.0L - X{w.copper_per_K} * rise;
  if (!(left > 0)) return std::nullopt;
  return static_cast<double>(X{w.reference_C} + (X{t.ambient_C} - w.reference_C + rise) / left);
}

std::optional<ContinuousLimit> continuous_limit(const MotorState& m) {
  if (!m.thermal) return std::nullopt;
  const ThermalLimit& t = *m.thermal;
  ContinuousLimit limit;
  const X hot_resistance = resistance_at(m, t.max_winding_C);
  limit.thermal_AMPS = static_cast<double>(extended_sqrt(
      (X{t.max_winding_C} - t.ambient_C) / (X{t.resistance_K_per_W} * hot_resistance)));
  limit.AMPS = limit.thermal_AMPS;
  limit.winding_C = t.max_winding_C;
  if (t.nominal_current_A && *t.nominal_current_A < limit.thermal_AMPS) {
    limit.AMPS = *t.nominal_current_A;
    limit.winding_C = steady_temperature_at_current(m, limit.AMPS).value_or(t.max_winding_C);
  }
  const MotorState hot = motor_at_temperature(m, limit.winding_C);
  limit.resistance_ohm = hot.RC;
  limit.beyond_stall = limit.AMPS > X{hot.VS} / hot.RC;
  limit.RPM = limit.beyond_stall ? 0 : motor_speed(hot, limit.AMPS);
  const double AMPS = limit.beyond_stall ? static_cast<double>(X{hot.VS} / hot.RC) : limit.AMPS;
  limit.INOZ = output_torque(hot, AMPS, limit.RPM);
  return limit;
}

SteadyPoint steady_point_at(const MotorState& m, Load load, double value) {
  SteadyPoint result;
  if (!operating_point_at(m, load, value)) {
    result.kind = SteadyPoint::Kind::outside;
    return result;
  }
  const std::optional<double> T = load == Load::current ? steady_temperature_at_current(m, value)
                                                        : solve_steady(m, load, value);
  if (!T) {
    result.kind = SteadyPoint::Kind::runaway;
    return result;
  }
  return point_at_temperature(m, load, value, *T);
}

std::optional<const char*> thermal_problem(const MotorState& m) {
  if (!m.thermal) return std::nullopt;
  const ThermalLimit& t = *m.thermal;
  if (!std::isfinite(t.max_winding_C) || !std::isfinite(t.ambient_C) ||
      !(t.max_winding_C > t.ambient_C)) {
    return "the maximum winding temperature must lie above the ambient temperature";
  }
  if (!std::isfinite(t.resistance_K_per_W) || !(t.resistance_K_per_W > 0)) {
    return "the thermal resistance must be above zero";
  }
  if (!(resistance_at(m, t.ambient_C) > 0) || !(resistance_at(m, t.max_winding_C) > 0)) {
    return "the copper coefficient takes the resistance to zero between the ambient and the "
           "maximum winding temperature";
  }
  if (!(magnet_factor(m, t.ambient_C) > 0) || !(magnet_factor(m, t.max_winding_C) > 0)) {
    return "the magnet coefficient takes the constants to zero between the ambient and the "
           "maximum winding temperature";
  }
  if (t.nominal_current_A && !(*t.nominal_current_A > 0)) {
    return "the nominal current must be above zero";
  }
  return std::nullopt;
}

}  // namespace pmdc
