// The program's units beside their SI counterparts. The factors are exact
// where the units are defined exactly; watts come from the program's own
// watts per horsepower, so output over input watts is the efficiency it draws.
#pragma once

#include "motor/motor_state.h"

namespace pmdc {

// 2 pi rounded to a 64-bit significand: radians per revolution.
inline constexpr long double TWO_PI = 6.283185307179586477L;
// Newton-metres in one inch-ounce: the avoirdupois ounce (0.028349523125 kg)
// under standard gravity (9.80665 m/s^2) at one inch (0.0254 m), exactly.
inline constexpr long double NM_PER_INOZ = 0.00706155181422604375L;
inline constexpr long double RPM_PER_KRPM = 1000.0L;
inline constexpr long double SECONDS_PER_MINUTE = 60.0L;

// Each conversion widens once and rounds once.
inline double mnm_from_inoz(double inoz) {
  return static_cast<double>(1000.0L * NM_PER_INOZ * inoz);
}
inline double watts_from_hp(double hp) {
  return static_cast<double>(WH * hp);
}
inline double percent_from_fraction(double fraction) {
  return static_cast<double>(100.0L * fraction);
}
// Voltage constant KE (volts per KRPM) as speed per volt.
inline double rpm_per_volt(double KE) {
  return static_cast<double>(RPM_PER_KRPM / KE);
}
// KE as volt-seconds per radian: one KRPM is 1000 * 2 pi / 60 rad/s.
inline double volt_seconds_per_radian(double KE) {
  return static_cast<double>(KE * SECONDS_PER_MINUTE / (RPM_PER_KRPM * TWO_PI));
}
// Damping FD (inch-ounces per KRPM) as millinewton-metres per rad/s.
inline double mnm_per_radian_per_second(double FD) {
  return static_cast<double>(1000.0L * NM_PER_INOZ * FD * SECONDS_PER_MINUTE /
                             (RPM_PER_KRPM * TWO_PI));
}

}  // namespace pmdc
