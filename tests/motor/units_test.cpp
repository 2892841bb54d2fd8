// The unit table against the units' definitions, worked out here in
// extended precision from the inch, the pound, the ounce, standard gravity
// and pi to 36 digits; then the refusals of units of another dimension.
#include "motor/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pmdc {
namespace {

constexpr long double PI = 3.141592653589793238462643383279502884L;
constexpr long double IN = 0.0254L;
constexpr long double LB = 0.45359237L;
// An ounce is a sixteenth of a pound, 0.028349523125 kg here. It is a mass, so a torque in ounces
// also needs G.
constexpr long double OZ = 0.45359237L / 16;
constexpr long double G = 9.80665L;
// One revolution per minute in rad/s, about 0.10472. A unit with krpm below the slash is divided
// by 1000 times this.
constexpr long double RPM = 2 * PI / 60;
// About 0.0070616 N·m: the ounce's weight under standard gravity acting at one inch. The torque,
// torque constant and damping rows in inch-ounces build on it.
constexpr long double INOZ = OZ * G * IN;

// One row of the table: a text to be read, the dimension asked for, and the factor that must come
// back.
struct Spelling {
  const char* text;
  Dimension dimension;
  // Multiplying a number in this unit by si gives the SI value. For V/krpm that is 1 / (1000 *
  // RPM), about 0.0095493 V·s/rad.
  long double si;  // one of the unit in SI
};

// Rows with the same si are alternative ways to write one unit: different separators, letter case,
// a superscript or a caret, or look-alike characters with different code points. A new spelling
// belongs here with its factor built from the constants above, not copied from the table under
// test, or the check would compare a number with itself. The °C rows check a factor of 1 and say
// nothing about an offset.
const Spelling SPELLINGS[] = {
    {"N·m", Dimension::torque, 1},
    {"N*m", Dimension::torque, 1},
    {"Nm", Dimension::torque, 1},
    {"mN·m", Dimension::torque, 1e-3L},
    {"mNm", Dimension::torque, 1e-3L},
    {"mN.m", Dimension::torque, 1e-3L},
    {"mN*m", Dimension::torque, 1e-3L},
    {"mN m", Dimension::torque, 1e-3L},
    {"mN⋅m", Dimension::torque, 1e-3L},
    {"µN·m", Dimension::torque, 1e-6L},
    {"in·oz", Dimension::torque, INOZ},
    {"oz·in", Dimension::torque, INOZ},
    {"ozf·in", Dimension::torque, INOZ},
    {"oz-in", Dimension::torque, INOZ},
    {"oz.in", Dimension::torque, INOZ},
    {"in-oz", Dimension::torque, INOZ},
    {"In*Oz", Dimension::torque, INOZ},
    {"IN-OZ", Dimension::torque, INOZ},
    {"g·cm", Dimension::torque, 1e-3L * G * 1e-2L},
    {"gf·cm", Dimension::torque, 1e-3L * G * 1e-2L},
    {"kgf·cm", Dimension::torque, G * 1e-2L},
    {"lbf·in", Dimension::torque, LB* G* IN},
    {"lbf·ft", Dimension::torque, LB* G * 12 * IN},
    {"rpm", Dimension::speed, RPM},
    {"RPM", Dimension::speed, RPM},
    {"r/min", Dimension::speed, RPM},
    {"min⁻¹", Dimension::speed, RPM},
    {"min^-1", Dimension::speed, RPM},
    {"1/min", Dimension::speed, RPM},
    {"krpm", Dimension::speed, 1000 * RPM},
    {"KRPM", Dimension::speed, 1000 * RPM},
    {"rad/s", Dimension::speed, 1},
    {"A", Dimension::current, 1},
    {"mA", Dimension::current, 1e-3L},
    {"µA", Dimension::current, 1e-6L},
    {"μA", Dimension::current, 1e-6L},  // the Greek mu
    {"uA", Dimension::current, 1e-6L},
    {"V", Dimension::voltage, 1},
    {"mV", Dimension::voltage, 1e-3L},
    {"Ω", Dimension::resistance, 1},
    {"Ω", Dimension::resistance, 1},  // the ohm sign
    {"Ohm", Dimension::resistance, 1},
    {"ohm", Dimension::resistance, 1},
    {"Ohms", Dimension::resistance, 1},
    {"mΩ", Dimension::resistance, 1e-3L},
    {"mOhm", Dimension::resistance, 1e-3L},
    {"N·m/A", Dimension::torque_constant, 1},
    {"mN·m/A", Dimension::torque_constant, 1e-3L},
    {"mNm/A", Dimension::torque_constant, 1e-3L},
    {"in·oz/A", Dimension::torque_constant, INOZ},
    {"oz·in/A", Dimension::torque_constant, INOZ},
    {"oz-in / A", Dimension::torque_constant, INOZ},
    {"rpm/V", Dimension::speed_constant, RPM},
    {"min⁻¹/V", Dimension::speed_constant, RPM},
    {"min^-1/V", Dimension::speed_constant, RPM},
    {"V/krpm", Dimension::back_emf_constant, 1 / (1000 * RPM)},
    {"V/KRPM", Dimension::back_emf_constant, 1 / (1000 * RPM)},
    {"mV/rpm", Dimension::back_emf_constant, 1e-3L / RPM},
    {"mV/min⁻¹", Dimension::back_emf_constant, 1e-3L / RPM},
    {"V·s/rad", Dimension::back_emf_constant, 1},
    {"V/(rad/s)", Dimension::back_emf_constant, 1},
    {"N·m·s/rad", Dimension::damping, 1},
    {"mN·m/(rad/s)", Dimension::damping, 1e-3L},
    {"mN·m/krpm", Dimension::damping, 1e-3L / (1000 * RPM)},
    {"in·oz/krpm", Dimension::damping, INOZ / (1000 * RPM)},
    {"W", Dimension::power, 1},
    {"mW", Dimension::power, 1e-3L},
    {"kW", Dimension::power, 1e3L},
    {"HP", Dimension::power, 550 * 12 * IN* LB* G},
    {"hp", Dimension::power, 550 * 12 * IN* LB* G},
    {"%", Dimension::ratio, 1e-2L},
    {"°C", Dimension::temperature, 1},
    {"degC", Dimension::temperature, 1},
    {"K/W", Dimension::thermal_resistance, 1},
    {"°C/W", Dimension::thermal_resistance, 1},
    // The whole of what follows the slash divides: rpm/(mN*m).
    {"rpm/mN·m", Dimension::speed_torque_gradient, RPM / 1e-3L},
    {"rpm/mNm", Dimension::speed_torque_gradient, RPM / 1e-3L},
    {"rpm/(mN·m)", Dimension::speed_torque_gradient, RPM / 1e-3L},
    {"s", Dimension::time, 1},
    {"ms", Dimension::time, 1e-3L},
};

// The ratio is formed in long double and then rounded to double. Next to 1.0 the neighbouring
// doubles lie about 1.1e-16 below and 2.2e-16 above, so a tolerance of 1e-17 accepts just a ratio
// that rounds to exactly 1.0. Taking a ratio rather than a difference makes the check equally
// strict for µA and kW.
TEST(UnitTable, every_spelling_reads_as_its_definition) {
  for (const Spelling& c : SPELLINGS) {
    const Result<Unit> unit = unit_for(c.text, c.dimension);
    // ASSERT rather than EXPECT, because the next check dereferences the result. The first
    // spelling refused therefore ends the test, and the rows after it are not tried.
    ASSERT_TRUE(unit) << c.text << ": " << unit.error();
    // A few roundings in extended precision apart at most.
    EXPECT_NEAR(static_cast<double>(unit->factor / c.si), 1.0, 1e-17) << c.text;
  }
}

TEST(UnitTable, the_program_units_match_their_definitions) {
  EXPECT_NEAR(static_cast<double>(NM_PER_INOZ / INOZ), 1.0, 1e-17);
  // The literal is 550 foot-pounds per second in watts, the same value as 550 * 12 * IN * LB * G
  // in the HP rows.
  EXPECT_NEAR(static_cast<double>(W_PER_HP / 745.69987158227022L), 1.0, 1e-17);
  // The constant should equal 1 / (1000 * RPM), so multiplying by 1000 * RPM must give 1. The
  // damping constant on the next line has INOZ above the slash as well, which is why it is also
  // divided by INOZ.
  EXPECT_NEAR(static_cast<double>(VS_PER_RAD_PER_V_PER_KRPM * 1000 * RPM), 1.0, 1e-17);
  EXPECT_NEAR(static_cast<double>(NMS_PER_RAD_PER_INOZ_PER_KRPM * 1000 * RPM / INOZ), 1.0, 1e-17);
}

// A text that must not be accepted for the wanted dimension, with the refusal the caller gets.
struct Refusal {
  const char* text;
  Dimension wanted;
  // Compared in full, so a change to the wording of a refusal has to be made here too.
  const char* message;
};

// The first rows are well-formed units of the wrong dimension, and their message depends on what
// was wanted: V/krpm is called a reciprocal when a speed constant is asked for, but simply another
// constant when a torque constant is. N·m/A and V·s/rad have the same SI base units, so that last
// row shows the dimensions are kept apart by kind. MA is refused although KRPM is accepted, since
// there the case of the prefix would change the size. The remaining rows are texts that break off,
// carry something extra, are empty or run too long.
const Refusal REFUSALS[] = {
    {"rpm/V", Dimension::back_emf_constant,
     "rpm/V is a speed constant, the reciprocal of a back-EMF constant"},
    {"V/krpm", Dimension::speed_constant,
     "V/krpm is a back-EMF constant, the reciprocal of a speed constant"},
    {"V/krpm", Dimension::torque_constant, "V/krpm is a back-EMF constant, not a torque constant"},
    {"mN·m/A", Dimension::torque, "mN·m/A is a torque constant, not a torque"},
    {"mN·m", Dimension::current, "mN·m is a torque, not a current"},
    {"rpm/mN·m", Dimension::damping,
     "rpm/mN·m is a speed/torque gradient, the reciprocal of a damping"},
    {"1/s", Dimension::speed, "1/s is not a speed"},
    {"s/rad", Dimension::speed, "s/rad is the reciprocal of a speed"},
    {"K", Dimension::temperature, "K is a temperature difference: write the temperature in °C"},
    {"Hz", Dimension::speed, "\"Hz\" is no unit pmdc knows"},
    {"MA", Dimension::current, "\"MA\" is no unit pmdc knows"},
    {"mN·", Dimension::torque, "the unit ends too early"},
    {"V/(rad/s", Dimension::back_emf_constant, "the unit ends too early"},
    {"mN·m)", Dimension::torque, "\")\" does not read as a unit"},
    {"€", Dimension::torque, "the character at byte 1 is no unit"},
    {"", Dimension::torque, "there is no unit"},
    {"((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((", Dimension::torque,
     "the unit is longer than any pmdc knows"},
};

// The unit is asked for by its wanted dimension, and ASSERT_FALSE stops the test before error() is
// read from a result that holds a unit.
TEST(UnitTable, a_unit_of_another_dimension_is_refused_and_never_inverted) {
  for (const Refusal& c : REFUSALS) {
    const Result<Unit> unit = unit_for(c.text, c.wanted);
    ASSERT_FALSE(unit) << c.text;
    EXPECT_EQ(unit.error(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace pmdc
