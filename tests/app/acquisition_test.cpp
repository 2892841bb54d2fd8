/*
 * Checks how motor parameters are gathered from a console, a data file or both, and how voltage
 * and speed points are added for values left blank. Scripted answers go in, and the exact console
 * text and the stored values are compared, so an extra, missing or misplaced prompt fails a test.
 * The acquire helpers turn a stop into its exit code and a finished run into -1. The DataPoints
 * tests skip the parameters and call GETMOTORDATA on a state that may already hold points.
 */
#include "app/acquisition.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "formats/data_file.h"
#include "tests/support/expect_stops.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

const std::string VS_PROMPT = "Input motor power supply voltage  (Volts) : ";
const std::string KE_PROMPT = "Input motor voltage constant (Volts/KRPM) : ";
const std::string KT_PROMPT = "Input motor torque constant   (In*Oz/Amp) : ";
const std::string FS_PROMPT = "Input motor static drag friction  (In*Oz) : ";
const std::string FD_PROMPT = "Input motor damping friction (In*Oz/KRPM) : ";
const std::string RC_PROMPT = "Input motor total motor resistance (Ohms) : ";
// Both prompts of one data point run together, because the typed answers are not part of the
// console's output.
const std::string POINT_PROMPTS = "Input Voltage Input RPM ";
const std::string NOT_POSITIVE = "\aEnter a positive number.\n";

// Runs the acquisition; returns the exit code of a stop, or -1 when none.
int acquire(ScriptedConsole& console, MotorState& motor, MotorFile& file,
            const std::vector<std::string>& args) {
  return testing::stop_code([&] { GETMOTORPARAMETERS(console, motor, file, args); }).value_or(-1);
}
// For tests that do not look at the file record, which lives only for this call.
int acquire(ScriptedConsole& console, MotorState& motor, const std::vector<std::string>& args) {
  MotorFile file;
  return acquire(console, motor, file, args);
}

TEST(Acquisition, every_prompt_is_45_columns_wide_to_the_answer) {
  for (const std::string* prompt :
       {&VS_PROMPT, &KE_PROMPT, &KT_PROMPT, &FS_PROMPT, &FD_PROMPT, &RC_PROMPT}) {
    // With 44 characters printed, the answer starts in column 45 at each of the six prompts.
    EXPECT_EQ(prompt->size(), 44u) << *prompt;
  }
}

TEST(Acquisition, console_answers_in_order_and_the_torque_constant_follows_from_ke) {
  // Five answers serve six parameters: once KE is given, KT is worked out and its prompt is left
  // out.
  ScriptedConsole console("12\n10\n2\n0.5\n2\n");
  MotorState motor;
  EXPECT_EQ(acquire(console, motor, {}), -1);
  EXPECT_EQ(console.output(), VS_PROMPT + KE_PROMPT + FS_PROMPT + FD_PROMPT + RC_PROMPT);
  EXPECT_EQ(motor.VS, 12);
  EXPECT_EQ(motor.KE, 10);
  // KT is KE times 1.3524, here 10 * 1.3524.
  EXPECT_EQ(motor.KT, 13.524);
  EXPECT_EQ(motor.FS, 2);
  EXPECT_EQ(motor.FD, 0.5);
  EXPECT_EQ(motor.RC, 2);
  EXPECT_FALSE(motor.FINDKE || motor.FINDKT || motor.FINDFS || motor.FINDFD || motor.FINDRC);
  EXPECT_EQ(motor.DATAPOINTS, 0);
}

TEST(Acquisition, a_given_torque_constant_gives_the_voltage_constant) {
  // The empty second line leaves KE blank, which brings up the KT prompt that a given KE
  // suppresses.
  ScriptedConsole console("12\n\n13.524\n2\n0.5\n2\n");
  MotorState motor;
  EXPECT_EQ(acquire(console, motor, {}), -1);
  // KE is derived from 13.524 here, so the comparison allows for rounding in the last bits.
  EXPECT_DOUBLE_EQ(motor.KE, 10);
  EXPECT_FALSE(motor.FINDKE);
  EXPECT_EQ(motor.DATAPOINTS, 0);
  EXPECT_EQ(console.output(),
            VS_PROMPT + KE_PROMPT + KT_PROMPT + FS_PROMPT + FD_PROMPT + RC_PROMPT);
}

TEST(Acquisition, both_constants_blank_ask_one_data_point) {
  // KE and KT are tied by a fixed ratio, so two blanks are one unknown and need one point: 6 volts
  // at 500 RPM.
  ScriptedConsole console("12\n\n\n2\n0.5\n2\n6\n500\n");
  MotorState motor;
  EXPECT_EQ(acquire(console, motor, {}), -1);
  EXPECT_TRUE(motor.FINDKE && motor.FINDKT);
  EXPECT_EQ(motor.DATAPOINTS, 1);
  // Points are numbered from 1, so the first one is at index 1.
  EXPECT_EQ(motor.VOLTS[1], 6);
  EXPECT_EQ(motor.RPM[1], 500);
  EXPECT_EQ(console.output(),
            VS_PROMPT + KE_PROMPT + KT_PROMPT + FS_PROMPT + FD_PROMPT + RC_PROMPT + POINT_PROMPTS);
}

TEST(Acquisition, one_data_point_per_blank_in_the_order_ke_fs_fd_rc) {
  // The five empty lines after 12 blank KE, KT, FS, FD and RC. That is four unknowns, as KE and KT
  // count once, and four pairs follow.
  ScriptedConsole console("12\n\n\n\n\n\n1\n100\n2\n200\n3\n300\n4\n400\n");
  MotorState motor;
  EXPECT_EQ(acquire(console, motor, {}), -1);
  EXPECT_EQ(motor.DATAPOINTS, 4);
  EXPECT_EQ(motor.RPM[4], 400);
  EXPECT_TRUE(motor.FINDKE && motor.FINDFS && motor.FINDFD && motor.FINDRC);
}

TEST(Acquisition, a_blank_supply_voltage_is_refused_from_console_and_file) {
  const std::string refusal =
      "\aThe power supply voltage cannot be solved: enter a value above zero.\n";
  // An empty line and a negative number are refused with different messages, and each refusal asks
  // for the voltage again until 12 is accepted.
  ScriptedConsole console("\n-4\n\n12\n5\n2\n0.5\n2\n");
  MotorState motor;
  EXPECT_EQ(acquire(console, motor, {}), -1);
  EXPECT_EQ(motor.VS, 12);
  EXPECT_EQ(console.output(), VS_PROMPT + refusal + VS_PROMPT + NOT_POSITIVE + VS_PROMPT + refusal +
                                  VS_PROMPT + KE_PROMPT + FS_PROMPT + FD_PROMPT + RC_PROMPT);

  // In a file the next line is taken, as after every refusal.
  testing::TempDir dir;
  ScriptedConsole quiet;
  MotorState from_file;
  EXPECT_EQ(acquire(quiet, from_file, {dir.file("m.dat", "\r\n12\r\n5\r\n2\r\n0.5\r\n2\r\n")}), -1);
  EXPECT_EQ(from_file.VS, 12);
  EXPECT_EQ(from_file.RC, 2);
  // Values read from a file print no prompts, so the refusal of the empty first line is all that
  // appears.
  EXPECT_EQ(quiet.output(), refusal);
}

TEST(Acquisition, a_complete_file_needs_no_prompt_and_later_lines_are_ignored) {
  testing::TempDir dir;
  // Five lines are enough because a given KE leaves no line for KT; the sixth, 99, is never taken
  // as a value.
  const std::string name =
      dir.file("m.dat",
               " 1.20000000000000E+0001\r\n 5.00000000000000E+0000\r\n 0.00000000000000E+0000\r\n"
               " 5.00000000000000E-0001\r\n 2.00000000000000E+0000\r\n99\r\n");
  ScriptedConsole console;
  MotorState motor;
  MotorFile file;
  EXPECT_EQ(acquire(console, motor, file, {name, "ignored"}), -1);
  EXPECT_EQ(console.output(), "");
  EXPECT_EQ(file.FILENAME, name);
  EXPECT_FALSE(file.DATAFILE.is_open());
  EXPECT_EQ(motor.VS, 12);
  EXPECT_EQ(motor.KE, 5);
  // A zero written out is a known friction, unlike an empty line, so FS is not marked to be solved
  // for.
  EXPECT_FALSE(motor.FINDFS);
  EXPECT_EQ(motor.FS, 0);
  EXPECT_EQ(motor.FD, 0.5);
  EXPECT_EQ(motor.RC, 2);
}

TEST(Acquisition, file_lines_end_at_cr_lf_lf_or_cr) {
  testing::TempDir dir;
  // A blank line in the middle marks FS as blank; it is not the end.
  const std::string name = dir.file("m.dat", "12\n5\r\r\n0.5\r2");
  // The file has one blank, so the console is asked for just one data point.
  ScriptedConsole console("3\n900\n");
  MotorState motor;
  EXPECT_EQ(acquire(console, motor, {name}), -1);
  EXPECT_EQ(motor.KE, 5);
  EXPECT_TRUE(motor.FINDFS);
  EXPECT_EQ(motor.FD, 0.5);
  EXPECT_EQ(motor.RC, 2);
  EXPECT_EQ(console.output(), POINT_PROMPTS);
}

TEST(Acquisition, refused_file_line_moves_every_later_value_down) {
  testing::TempDir dir;
  // The space after the first 5 gets that line refused, and the next line becomes KE. The extra
  // line keeps the file long enough to fill RC without a prompt.
  const std::string name = dir.file("m.dat", "12\r\n5 \r\n5\r\n2\r\n0.5\r\n2\r\n");
  ScriptedConsole console;
  MotorState motor;
  EXPECT_EQ(acquire(console, motor, {name}), -1);
  EXPECT_EQ(console.output(), NOT_POSITIVE);
  EXPECT_EQ(motor.KE, 5);
  EXPECT_EQ(motor.RC, 2);
}

TEST(Acquisition, a_short_file_hands_over_to_the_console) {
  testing::TempDir dir;
  // The file ends after VS and KE, so the prompts start at FS and the values already read are
  // kept.
  const std::string name = dir.file("m.dat", "12\r\n5\r\n");
  ScriptedConsole console("2\n0.5\n2\n");
  MotorState motor;
  EXPECT_EQ(acquire(console, motor, {name}), -1);
  EXPECT_EQ(console.output(), FS_PROMPT + FD_PROMPT + RC_PROMPT);
  EXPECT_EQ(motor.RC, 2);
}

TEST(Acquisition, long_lines_are_cut_and_code_26_ends_the_file) {
  testing::TempDir dir;
  // Line 1 is 255 characters of one number followed by junk that is skipped.
  const std::string first = "1" + std::string(254, '0') + "junk";
  // The literal is split after \x1a because a hex escape would take in the 0 that follows. Code 26
  // stands before 0.5, so FS is the last value from the file.
  const std::string name = dir.file("m.dat", first +
                                                 "\r\n5\r\n2\r\n\x1a"
                                                 "0.5\r\n2\r\n");
  ScriptedConsole console("0.25\n3\n");
  MotorState motor;
  EXPECT_EQ(acquire(console, motor, {name}), -1);
  // A 1 and 254 zeros make 1e254; had the cut fallen later, "junk" would have been part of the
  // number.
  EXPECT_EQ(motor.VS, 1e254);
  EXPECT_EQ(motor.FS, 2);
  EXPECT_EQ(motor.FD, 0.25);
  EXPECT_EQ(console.output(), FD_PROMPT + RC_PROMPT);
}

TEST(Acquisition, a_file_that_cannot_be_opened_stops_before_any_prompt) {
  testing::TempDir dir;
  // Three ways to fail: a name that does not exist, a directory, and a path that treats a plain
  // file as a directory.
  std::vector<std::string> names{dir.path("missing.dat"), dir.path(),
                                 dir.file("plain", "12\n") + "/below_a_file.dat"};
  // Permissions do not hold back the superuser.
  if (::geteuid() != 0) {
    names.push_back(dir.file("locked.dat", "12\n"));
    std::filesystem::permissions(names.back(), std::filesystem::perms::none);
  }
  for (const std::string& name : names) {
    // An answer is waiting, so a run that wrongly went on to prompt would show it in the output.
    ScriptedConsole console("12\n");
    MotorState motor;
    EXPECT_EQ(acquire(console, motor, {name}), 1) << name;
    EXPECT_EQ(console.output(), "\aUnable to find motor data file " + name + ".\n");
  }
}

TEST(Acquisition, junk_files_and_endless_devices_end_in_console_prompts) {
  testing::TempDir dir;
  // The fixed seed gives the same junk in every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string junk(200000, '\0');
  for (char& c : junk) c = static_cast<char>(random() & 0xff);
  for (char& c : junk) {
    // Code 26 is replaced along with the line ends, since it would end the file early.
    if (c == '\r' || c == '\n' || c == 26) c = 'x';  // one endless line
  }
  // The refusal is the one for a bad number, not for a blank voltage: a line of zero bytes does
  // not count as empty.
  const std::string expected =
      NOT_POSITIVE + VS_PROMPT + KE_PROMPT + FS_PROMPT + FD_PROMPT + RC_PROMPT;
  // /dev/zero has neither a line end nor a file end, so this case finishes only if reading a line
  // is bounded.
  for (const std::string& name :
       {dir.file("junk.dat", junk), dir.file("nul.dat", std::string(1000, '\0')),
        std::string("/dev/zero")}) {
    ScriptedConsole console("12\n5\n2\n0.5\n2\n");
    MotorState motor;
    EXPECT_EQ(acquire(console, motor, {name}), -1) << name;
    // The one long line is refused, then every value comes from the console.
    EXPECT_EQ(console.output(), expected) << name;
    EXPECT_EQ(motor.RC, 2);
  }
}

// A motor with points already entered, for the checks of a new point.
MotorState with_points(const std::vector<std::pair<double, double>>& points) {
  MotorState motor;
  for (const auto& [volts, rpm] : points) {
    // Counting up before storing puts the points at 1 to DATAPOINTS, the numbering that the
    // refusal messages use.
    ++motor.DATAPOINTS;
    motor.VOLTS[motor.DATAPOINTS] = volts;
    motor.RPM[motor.DATAPOINTS] = rpm;
  }
  return motor;
}

// One dialogue for adding a point: the points already there, the lines typed, the whole expected
// output and the pair stored. Refused pairs come before the accepted one in input.
struct PointCase {
  const char* name;
  std::vector<std::pair<double, double>> earlier;
  std::string input;
  std::string output;
  double volts, rpm;  // the point finally accepted
};

TEST(DataPoints, refusals_ask_both_values_again) {
  const std::string above_zero = "\aMotor Voltage and RPM must be above zero.\n";
  const std::string not_numbers = "\aMotor Voltage and RPM must be numbers.\n";
  // Both values are read before either is judged, so every refusal costs a whole pair. Voltage and
  // speed are matched separately: against points 12/3000 and 6/1500, the pair 12/1500 names point
  // 1 and point 2. A zero voltage is reported alone, even where the speed is a repeat. Text after
  // a blank is ignored, as in "12 volts", but "1,5" is not a number.
  const PointCase cases[] = {
      {"plain", {}, "12\n3000\n", POINT_PROMPTS, 12, 3000},
      {"blank_lines_and_trailing_text",
       {},
       "\n  \t\n12 volts\n\n3000\tRPM\n",
       POINT_PROMPTS,
       12,
       3000},
      {"zero_voltage_whatever_the_speed",
       {{12, 3000}},
       "0\n3000\n6\n1500\n",
       POINT_PROMPTS + above_zero + POINT_PROMPTS,
       6,
       1500},
      {"negative_speed", {}, "12\n-1\n12\n1\n", POINT_PROMPTS + above_zero + POINT_PROMPTS, 12, 1},
      {"same_voltage_and_speed_as_point_1",
       {{12, 3000}},
       "12\n3000\n6\n1500\n",
       POINT_PROMPTS + "\aSame Voltage as motor data point 1.\n" +
           "\aSame RPM as motor data point 1.\n" + POINT_PROMPTS,
       6,
       1500},
      {"voltage_of_1_speed_of_2",
       {{12, 3000}, {6, 1500}},
       "12\n1500\n3\n700\n",
       POINT_PROMPTS + "\aSame Voltage as motor data point 1.\n" +
           "\aSame RPM as motor data point 2.\n" + POINT_PROMPTS,
       3,
       700},
      {"word_for_voltage",
       {},
       "abc\n3000\n12\n3000\n",
       POINT_PROMPTS + not_numbers + POINT_PROMPTS,
       12,
       3000},
      {"comma_for_speed",
       {},
       "12\n1,5\n12\n15\n",
       POINT_PROMPTS + not_numbers + POINT_PROMPTS,
       12,
       15},
      {"beyond_a_double",
       {},
       "1e999\n1e400\n12\n15\n",
       POINT_PROMPTS + not_numbers + POINT_PROMPTS,
       12,
       15},
  };
  for (const PointCase& c : cases) {
    MotorState motor = with_points(c.earlier);
    // The slot the new point must take, worked out before the call because GETMOTORDATA raises
    // DATAPOINTS.
    const std::uint16_t n = motor.DATAPOINTS + 1;
    ScriptedConsole console(c.input);
    GETMOTORDATA(console, motor);
    EXPECT_EQ(console.output(), c.output) << c.name;
    EXPECT_EQ(motor.DATAPOINTS, n) << c.name;
    EXPECT_EQ(motor.VOLTS[n], c.volts) << c.name;
    EXPECT_EQ(motor.RPM[n], c.rpm) << c.name;
    // Nothing may be left over: the refused pairs were read in full and the accepted pair ended
    // the dialogue.
    EXPECT_EQ(console.remaining_input(), "") << c.name;
  }
}

TEST(DataPoints, end_of_input_stops_the_run_instead_of_asking_for_ever) {
  MotorState motor = with_points({});
  // The voltage is answered, then the empty line is skipped while waiting for a speed, and the
  // input runs out in the middle of the pair.
  ScriptedConsole console("12\n\n");
  EXPECT_STOPS(GETMOTORDATA(console, motor), 1, console.output());
  EXPECT_EQ(console.output(),
            POINT_PROMPTS + "\aConsole input ended before the motor data was complete.\n");
}

}  // namespace
}  // namespace pmdc
