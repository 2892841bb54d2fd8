// The refusals of a typed value and of a no-load point, each against the
// line the dialogue writes for it.
#include "formats/field_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "motor/motor_state.h"

namespace pmdc {
namespace {

// One typed text and its outcome. value and blank are compared when the text is accepted, message
// when it is refused; the other members are fillers.
struct TypedCase {
  MotorField field;
  std::string text;
  bool accepted;
  double value;
  bool blank;
  std::string_view message;
};

TEST(TypedValue, AcceptsAndRefusesAsTheDialogue) {
  // The digit and MAX_LINE zeros come to MAX_LINE + 1 characters, one more than MAX_LINE. The text
  // is plain digits, yet it must be refused with the same line as a malformed number.
  const std::string too_long = "1" + std::string(MAX_LINE, '0');
  const TypedCase cases[] = {
      {MotorField::VS, "12", true, 12, false, {}},
      {MotorField::FS, "0", true, 0, false, {}},
      {MotorField::FD, "  2.5E-1", true, 0.25, false, {}},
      {MotorField::KE, "", true, 0, true, {}},
      {MotorField::VS, "", false, 0, false, SUPPLY_NOT_SOLVED},
      {MotorField::RC, "0", false, 0, false, NOT_ABOVE_ZERO},
      {MotorField::KT, "0.0", false, 0, false, NOT_ABOVE_ZERO},
      {MotorField::FS, "-1", false, 0, false, NOT_A_POSITIVE_NUMBER},
      {MotorField::FD, "1x", false, 0, false, NOT_A_POSITIVE_NUMBER},
      {MotorField::RC, "1e999", false, 0, false, NOT_A_POSITIVE_NUMBER},
      {MotorField::FS, too_long, false, 0, false, NOT_A_POSITIVE_NUMBER},
  };
  for (const TypedCase& c : cases) {
    const Result<TypedValue> typed = check_typed_value(c.field, c.text);
    // This has to be an ASSERT: the branches below read either the value or the error, and only
    // the expected one of them means anything for the case.
    ASSERT_EQ(typed.ok(), c.accepted) << c.text;
    if (typed) {
      EXPECT_EQ(typed->value, c.value) << c.text;
      EXPECT_EQ(typed->blank, c.blank) << c.text;
    } else {
      EXPECT_EQ(typed.error(), c.message) << c.text;
    }
  }
}

// Builds a motor holding the given volts and rpm pairs as its no-load points. Points count from 1,
// so n is raised before it is used and slot 0 stays untouched; DATAPOINTS ends as the number of
// the last point.
MotorState points(std::initializer_list<std::pair<double, double>> list) {
  MotorState m;
  std::uint16_t n = 0;
  for (const auto& [volts, rpm] : list) {
    ++n;
    m.VOLTS[n] = volts;
    m.RPM[n] = rpm;
  }
  m.DATAPOINTS = n;
  return m;
}

TEST(PointRefusals, NamesEveryEarlierPointThatRepeats) {
  EXPECT_TRUE(point_refusals(points({{6, 900}, {12, 2000}}), 2).empty());
  // The second point has zero volts and also repeats the 900 rpm of the first. Just the zero is
  // reported, for both parts, and the repeat is not added to it.
  const std::vector<PointRefusal> zero = point_refusals(points({{6, 900}, {0, 900}}), 2);
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0].part, PointPart::both);
  EXPECT_EQ(zero[0].message, POINT_NOT_ABOVE_ZERO);
  // Point 3 (12, 900) shares its rpm with point 1 and its volts with point 2. Both are reported,
  // in the order of the earlier points, and the messages use the numbering from 1.
  const std::vector<PointRefusal> same =
      point_refusals(points({{6, 900}, {12, 2000}, {12, 900}}), 3);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[0].part, PointPart::rpm);
  EXPECT_EQ(same[0].message, "Same RPM as motor data point 1.");
  EXPECT_EQ(same[1].part, PointPart::volts);
  EXPECT_EQ(same[1].message, "Same Voltage as motor data point 2.");
}

}  // namespace
}  // namespace pmdc
