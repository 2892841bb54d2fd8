/*
 * Checks a typed value or a no-load point and returns the refusals as text, leaving the motor
 * unchanged. A typed value stops at its first failed check: blank, length, number, then zero. A
 * point can gather several refusals, as it is compared with each point before it.
 */
#include "formats/field_rules.h"

#include "formats/numeric_syntax.h"
#include "motor/motor_state.h"

namespace pmdc {

Result<TypedValue> check_typed_value(MotorField field, std::string_view text) {
  if (text.empty()) {
    if (!can_be_solved(field)) return Failure{std::string(SUPPLY_NOT_SOLVED)};
    return TypedValue{0, true};
  }
  // An answer longer than a line is refused whole: cut, it would read as
  // another number.
  if (text.size() > MAX_LINE) return Failure{std::string(NOT_A_POSITIVE_NUMBER)};
  const NumberReading reading = read_number(text);
  if (reading.error != 0 || reading.value < 0) return Failure{std::string(NOT_A_POSITIVE_NUMBER)};
  if (must_be_above_zero(field) && reading.value == 0) return Failure{std::string(NOT_ABOVE_ZERO)};
  return TypedValue{reading.value, false};
}

std::vector<PointRefusal> point_refusals(const MotorState& motor, std::uint16_t n) {
  std::vector<PointRefusal> refusals;
  // Written as a negation so that NaN, which compares false, is refused too.
  if (!(motor.VOLTS[n] > 0 && motor.RPM[n] > 0)) {
    refusals.push_back({PointPart::both, std::string(POINT_NOT_ABOVE_ZERO)});
    return refusals;
  }
  // Slot 0 is unused, and point 1 has nothing to be compared with.
  for (std::uint16_t INDEX = 1; INDEX < n; ++INDEX) {
    if (motor.VOLTS[INDEX] == motor.VOLTS[n]) {
      refusals.push_back(
          {PointPart::volts, "Same Voltage as motor data point " + std::to_string(INDEX) + "."});
    }
    if (motor.RPM[INDEX] == motor.RPM[n]) {
      refusals.push_back(
          {PointPart::rpm, "Same RPM as motor data point " + std::to_string(INDEX) + "."});
    }
  }
  return refusals;
}

}  // namespace pmdc
