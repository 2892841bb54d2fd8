/*
 * Checks how GETVALUE and GETABOVE turn typed or filed lines into a number, by comparing the
 * value, the blank-answer flag and the exact console text. Each test scripts the console input and
 * passes a DataFile; one that was never opened sends the question straight to the console. The
 * expected output is built from the prompt and refusal texts below, so the number and order of
 * prompts are checked too.
 */
#include "app/value_prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/expect_stops.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

const std::string PROMPT = "Input motor power supply voltage  (Volts) : ";
const std::string NOT_POSITIVE = "\aEnter a positive number.\n";
const std::string ZERO = "\aNumeric value must be above zero.\n";

struct Answer {
  double value = 0;
  // True once an empty line has ended the question, false when a number was accepted.
  bool find = false;
};

Answer get_value(ScriptedConsole& console, DataFile& file) {
  Answer answer;
  GETVALUE(console, file, "power supply voltage  (Volts)", answer.value, answer.find);
  return answer;
}

Answer get_above(ScriptedConsole& console, DataFile& file) {
  Answer answer;
  GETABOVE(console, file, "power supply voltage  (Volts)", answer.value, answer.find);
  return answer;
}

TEST(ValuePrompts, the_answer_starts_in_column_45) {
  EXPECT_EQ(PROMPT.size(), 44u);
}

TEST(ValuePrompts, console_refusals_repeat_the_prompt_until_an_answer_fits) {
  // Four refusals before 7.5: a word, a trailing blank, a negative number and one too large for a
  // double.
  ScriptedConsole console("abc\n12 \n-5\n1e400\n7.5\n");
  DataFile none;
  const Answer answer = get_value(console, none);
  EXPECT_FALSE(answer.find);
  EXPECT_EQ(answer.value, 7.5);
  EXPECT_EQ(console.output(), PROMPT + NOT_POSITIVE + PROMPT + NOT_POSITIVE + PROMPT +
                                  NOT_POSITIVE + PROMPT + NOT_POSITIVE + PROMPT);
}

TEST(ValuePrompts, getvalue_accepts_zero_and_getabove_refuses_it) {
  DataFile none;
  ScriptedConsole value_console("0\n");
  EXPECT_EQ(get_value(value_console, none).value, 0);
  EXPECT_EQ(value_console.output(), PROMPT);

  ScriptedConsole above_console("0\n\n");
  const Answer blank = get_above(above_console, none);
  EXPECT_TRUE(blank.find);
  EXPECT_EQ(above_console.output(), PROMPT + ZERO + PROMPT);
}

TEST(ValuePrompts, blank_answer_keeps_the_value_of_a_refused_negative_one) {
  DataFile none;
  // The refused -3 has already been stored in the caller's variable, and the empty line that
  // follows leaves it there.
  ScriptedConsole after_negative("-3\n\n");
  const Answer negative = get_value(after_negative, none);
  EXPECT_TRUE(negative.find);
  EXPECT_EQ(negative.value, -3);

  ScriptedConsole after_word("x\n\n");
  const Answer word = get_value(after_word, none);
  EXPECT_TRUE(word.find);
  EXPECT_EQ(word.value, 0);
}

TEST(ValuePrompts, a_line_of_blanks_is_not_an_empty_answer) {
  DataFile none;
  ScriptedConsole console("   \n4\n");
  EXPECT_EQ(get_value(console, none).value, 4);
  EXPECT_EQ(console.output(), PROMPT + NOT_POSITIVE + PROMPT);
}

TEST(ValuePrompts, console_answers_of_255_characters_are_read_and_longer_ones_refused) {
  DataFile none;
  // Cut to 255 characters, the longer answer would read as another number.
  ScriptedConsole console("12" + std::string(254, '0') + "e-254\n" + "12" + std::string(253, '0') +
                          "\n");
  // The first answer has 2 + 254 + 5 = 261 characters and equals 12. Its first 255 are exactly the
  // second answer, so the value alone could not reveal a cut; the refusal and second prompt
  // checked next do.
  EXPECT_EQ(get_value(console, none).value, 12e253);
  EXPECT_EQ(console.output(), PROMPT + NOT_POSITIVE + PROMPT);
}

TEST(ValuePrompts, end_of_console_input_stops_the_run_with_one_line) {
  DataFile none;
  // The refused -1 uses up the only line, so the repeated prompt meets the end of input.
  ScriptedConsole console("-1\n");
  EXPECT_STOPS(get_above(console, none), 1, console.output());
  EXPECT_EQ(console.output(), PROMPT + NOT_POSITIVE + PROMPT +
                                  "\aConsole input ended before the motor data was complete.\n");
}

TEST(ValuePrompts, file_lines_are_read_silently_and_refusals_take_the_next_line) {
  testing::TempDir dir;
  DataFile file;
  // The blank in "12 " causes its refusal, not the carriage return, since "9" with the same line
  // ending is accepted.
  ASSERT_TRUE(file.open(dir.file("m.dat", "12 \r\n0\r\n9\r\n")));
  ScriptedConsole console;
  const Answer answer = get_above(console, file);
  EXPECT_EQ(answer.value, 9);
  EXPECT_EQ(console.output(), NOT_POSITIVE + ZERO);
}

TEST(ValuePrompts, console_takes_over_within_the_call_when_the_file_runs_out) {
  testing::TempDir dir;
  DataFile file;
  ASSERT_TRUE(file.open(dir.file("m.dat", "-2\r\n")));
  ScriptedConsole console("6\n");
  EXPECT_EQ(get_value(console, file).value, 6);
  // The refused file line prints no prompt; the single one comes from the switch to the console.
  EXPECT_EQ(console.output(), NOT_POSITIVE + PROMPT);
}

}  // namespace
}  // namespace pmdc
