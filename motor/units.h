// Units: the program's own beside SI, and the one table of the units a
// datasheet prints, each with its SI factor. Every factor is built from the
// exact definitions below (the inch, the avoirdupois pound and ounce,
// standard gravity, one revolution); watts from horsepower in the program's
// own outputs keep its watts per horsepower, so output over input watts is
// the efficiency it draws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "motor/motor_state.h"

#include "motor/extended.h"

namespace pmdc {

// Every constant here is held to the extended format's 64-bit significand,
// each product and quotient rounded as x86 rounds it, whatever the width of
// long double where it is compiled.
// 2 pi rounded to a 64-bit significand: radians per revolution.
inline constexpr long double TWO_PI = extended_constant(6.283185307179586477L);
inline constexpr long double INCH_M = extended_constant(0.0254L);
inline constexpr long double POUND_KG = extended_constant(0.45359237L);
// a sixteenth of the pound
inline constexpr long double OUNCE_KG = extended_constant(0.028349523125L);
inline constexpr long double STANDARD_GRAVITY = extended_constant(9.80665L);  // m/s^2
inline constexpr long double SECONDS_PER_MINUTE = 60.0L;
inline constexpr long double RAD_PER_S_PER_RPM = extended_quotient(TWO_PI, SECONDS_PER_MINUTE);
inline constexpr long double RPM_PER_KRPM = 1000.0L;
// Newton-metres in one inch-ounce (ounce-force at one inch).
inline constexpr long double NM_PER_INOZ =
    extended_product(extended_product(OUNCE_KG, STANDARD_GRAVITY), INCH_M);
// The mechanical horsepower, 550 foot pound-force per second, in watts.
inline constexpr long double W_PER_HP = extended_product(
    extended_product(extended_product(550.0L * 12.0L, INCH_M), POUND_KG), STANDARD_GRAVITY);

// The program's units in SI: KE's volt per KRPM in V*s/rad, FD's inch-ounce
// per KRPM in N*m*s/rad.
inline constexpr long double VS_PER_RAD_PER_V_PER_KRPM =
    extended_quotient(1.0L, extended_product(RPM_PER_KRPM, RAD_PER_S_PER_RPM));
inline constexpr long double NMS_PER_RAD_PER_INOZ_PER_KRPM =
    extended_product(NM_PER_INOZ, VS_PER_RAD_PER_V_PER_KRPM);

// Each conversion widens once and rounds once.
inline double mnm_from_inoz(double inoz) {
  return static_cast<double>(Extended{1000.0L} * NM_PER_INOZ * inoz);
}
inline double watts_from_hp(double hp) {
  return static_cast<double>(Extended{WH} * hp);
}
inline double percent_from_fraction(double fraction) {
  return static_cast<double>(Extended{100.0L} * fraction);
}
// Voltage constant KE (volts per KRPM) as speed per volt.
inline double rpm_per_volt(double KE) {
  return static_cast<double>(Extended{RPM_PER_KRPM} / KE);
}
// KE as volt-seconds per radian: one KRPM is 1000 * 2 pi / 60 rad/s.
inline double volt_seconds_per_radian(double KE) {
  return static_cast<double>(Extended{KE} * SECONDS_PER_MINUTE / (Extended{RPM_PER_KRPM} * TWO_PI));
}
// Damping FD (inch-ounces per KRPM) as millinewton-metres per rad/s.
inline double mnm_per_radian_per_second(double FD) {
  return static_cast<double>(Extended{1000.0L} * NM_PER_INOZ * FD * SECONDS_PER_MINUTE /
                             (Extended{RPM_PER_KRPM} * TWO_PI));
}

// The exponents of a unit in the base quantities length, force, time,
// current, temperature and angle. The angle counts as a quantity of its own,
// so a speed (angle per time) is never taken for a frequency.
struct Exponents {
  std::array<std::int8_t, 6> of{};
  bool operator==(const Exponents&) const = default;
};

// The quantities a value of a motor description can have.
enum class Dimension {
  voltage,
  current,
  resistance,
  torque,
  speed,
  torque_constant,
  speed_constant,
  back_emf_constant,
  damping,
  power,
  ratio,  // efficiency and the like, in percent
  temperature,
  thermal_resistance,
  speed_torque_gradient,
  time,
  temperature_coefficient,  // per kelvin: a resistance's or a magnet's change
  number,                   // a plain count, such as a gear ratio
};

struct DimensionInfo {
  Dimension dimension;
  const char* name;     // "torque constant"
  const char* si_unit;  // the unit values of it are kept in: "N·m/A"
  const char* example;  // a value as a datasheet prints it: "30.2 mN·m/A"
  Exponents exponents;
};

const DimensionInfo& dimension_info(Dimension dimension);
// The dimension of those exponents; nullopt for none the table names.
std::optional<Dimension> dimension_with(const Exponents& exponents);
Exponents reciprocal(const Exponents& exponents);

// A unit as read: its exponents and how many SI units one of it is.
struct Unit {
  Exponents exponents;
  long double factor = 1;  // held to the extended format's 64-bit significand
  bool kelvin = false;     // K stands in it: a temperature difference, never a temperature
};

// Reads a unit as the makers print it: products written with ·, ., *, -
// or a space, one or more /, parentheses, powers as ^-1 or ⁻¹, µ or u,
// Ω, Ohm or Ohms, ° or deg; words (in, oz, rpm, ohm...) in any case, the
// SI prefixes m, u, k (and c for the metre) in their own case. Concatenated
// symbols read longest first (mNm is mN·m). A failure names the part not
// understood.
Result<Unit> parse_unit(std::string_view text);

// The unit read for the dimension wanted; a unit of another dimension is a
// failure that says which dimension it has, and whether it is the
// reciprocal of the one wanted. Nothing is inverted.
Result<Unit> unit_for(std::string_view text, Dimension wanted);

}  // namespace pmdc
