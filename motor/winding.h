// How a winding follows temperature, and what a motor's description says
// about its heat: the data alone, for the motor to carry.
#pragma once

#include <optional>

namespace pmdc {

inline constexpr double ABSOLUTE_ZERO_C = -273.15;
// Copper's resistance rises by this fraction per kelvin near room temperature.
inline constexpr double COPPER_PER_K = 0.0039;

// How the winding follows temperature. Every motor has one: a motor
// described without it is taken as copper at 25 degrees C.
struct Winding {
  double reference_C = 25;             // the temperature RC, KE and KT are given at
  double copper_per_K = COPPER_PER_K;  // R(T) = R(reference) * (1 + copper * (T - reference))
  double magnet_per_K = 0;             // KE and KT scale by (1 + magnet * (T - reference))
  double at_C = 25;                    // the temperature RC, KE and KT of the motor now hold
};

// What the steady temperature needs: present only when the motor's
// description gives it.
struct ThermalLimit {
  double max_winding_C = 0;
  double resistance_K_per_W = 0;  // winding to the ambient air, both stages
  double ambient_C = 25;
  std::optional<double> nominal_current_A;  // the maker's continuous current
};

}  // namespace pmdc
