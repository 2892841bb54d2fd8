// The data file format as the model owns it: which field each value fills,
// the link between KE and KT, and the five lines of a saved file.
#include "formats/data_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "motor/motor_state.h"

namespace pmdc {
namespace {

// One answer to one prompt: a typed number, or a blank. The cases pair a blank with 0, so the flag
// alone tells a blank from a typed zero.
struct Value {
  double value;
  bool blank;
};

// Feeds the values in turn and records the field each one filled.
std::vector<MotorField> fill(MotorState& motor, const std::vector<Value>& values) {
  DataFileFields fields;
  std::vector<MotorField> order;
  for (const Value& v : values) {
    // next() is asked afresh before each take(), because the field to come depends on the answers
    // so far: a KE above zero makes KT drop out. Running out of fields early ends the loop and
    // shows up as an order shorter than expected.
    const std::optional<MotorField> field = fields.next();
    if (!field) break;
    order.push_back(*field);
    fields.take(motor, v.value, v.blank);
  }
  // The values must use up the fields exactly, so a field still waiting here fails the case.
  EXPECT_EQ(fields.next(), std::nullopt);
  return order;
}

using F = MotorField;

TEST(DataFileFields, order_and_the_link_between_ke_and_kt) {
  // A given KE of 5 skips KT and sets it to 1.3524 * 5 = 6.762. A blank KE brings up KT, and
  // 13.524 / 1.3524 then gives KE = 10. The expected values are worked out in long double and
  // rounded once, since they are compared exactly.
  const struct {
    const char* name;
    std::vector<Value> values;
    std::vector<MotorField> order;
    double KE, KT;
    bool FINDKE, FINDKT;
  } cases[] = {
      {"ke_given",
       {{12, false}, {5, false}, {2, false}, {0.5, false}, {2, false}},
       {F::VS, F::KE, F::FS, F::FD, F::RC},
       5,
       static_cast<double>(1.3524L * 5),
       false,
       false},
      {"kt_given",
       {{12, false}, {0, true}, {13.524, false}, {2, false}, {0.5, false}, {2, false}},
       {F::VS, F::KE, F::KT, F::FS, F::FD, F::RC},
       static_cast<double>(13.524L / 1.3524L),
       13.524,
       false,
       false},
      {"both_blank",
       {{12, false}, {0, true}, {0, true}, {2, false}, {0.5, false}, {2, false}},
       {F::VS, F::KE, F::KT, F::FS, F::FD, F::RC},
       0,
       0,
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MotorState motor;
    EXPECT_EQ(fill(motor, c.values), c.order);
    EXPECT_EQ(motor.VS, 12);
    EXPECT_EQ(motor.KE, c.KE);
    EXPECT_EQ(motor.KT, c.KT);
    EXPECT_EQ(motor.FINDKE, c.FINDKE);
    EXPECT_EQ(motor.FINDKT, c.FINDKT);
    EXPECT_EQ(motor.FS, 2);
    EXPECT_EQ(motor.FD, 0.5);
    EXPECT_EQ(motor.RC, 2);
  }
}

TEST(DataFileFields, blank_frictions_and_resistance_are_left_to_solve) {
  MotorState motor;
  // Five values are enough: KE is given, so KT is not asked and the three blanks fall on FS, FD
  // and RC.
  fill(motor, {{12, false}, {5, false}, {0, true}, {0, true}, {0, true}});
  EXPECT_TRUE(motor.FINDFS);
  EXPECT_TRUE(motor.FINDFD);
  EXPECT_TRUE(motor.FINDRC);
  EXPECT_FALSE(motor.FINDKE);
}

TEST(DataFileFields, zero_and_blank_rules_per_field) {
  EXPECT_FALSE(can_be_solved(F::VS));
  for (const MotorField f : {F::KE, F::KT, F::FS, F::FD, F::RC}) EXPECT_TRUE(can_be_solved(f));
  for (const MotorField f : {F::VS, F::KE, F::KT, F::RC}) EXPECT_TRUE(must_be_above_zero(f));
  for (const MotorField f : {F::FS, F::FD}) EXPECT_FALSE(must_be_above_zero(f));
}

TEST(DataFileFormat, five_number_fields_with_cr_lf_and_no_kt) {
  MotorState motor;
  // KT holds 99 so that it would stand out if it were written. The negative RC shows the minus
  // sign taking the place of the leading blank.
  motor.VS = 12, motor.KE = 5, motor.KT = 99, motor.FS = 2, motor.FD = 0.5, motor.RC = -0.25;
  EXPECT_EQ(format_data_file(motor),
            " 1.20000000000000E+0001\r\n 5.00000000000000E+0000\r\n 2.00000000000000E+0000\r\n"
            " 5.00000000000000E-0001\r\n-2.50000000000000E-0001\r\n");
}

}  // namespace
}  // namespace pmdc
