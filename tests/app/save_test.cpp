// Saving the motor data: the prompt, the name (console line or typed into
// the window), the exact bytes written, and every failure stopping the run
// with the old file intact and nothing left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <thread>

#include "motor/solver.h"
#include "tests/app/save_rig.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

using testing::FileSizeLimit;
using testing::read_file;
using testing::Rig;
using testing::ScratchDirectory;
using testing::ScriptedWindow;
using testing::worked_motor;
using testing::write_file;

constexpr const char* EXAMPLE_FILE =
    " 1.20000000000000E+0001\r\n"
    " 5.00000000000000E+0000\r\n"
    " 2.00000000000000E+0000\r\n"
    " 5.00000000000000E-0001\r\n"
    " 2.00000000000000E+0000\r\n";

class Save : public ::testing::Test {
 protected:
  ScratchDirectory dir;
  NullDisplay headless;
};

TEST_F(Save, enter_alone_writes_the_example_motor_to_the_default_name) {
  Rig rig(headless, "\n");
  MotorState motor = worked_motor();
  EXPECT_EQ(rig.save(motor), std::nullopt) << rig.console.output();
  EXPECT_EQ(rig.file.FILENAME, "Quenvali.Dat");
  const std::string saved = read_file(dir.path("Quenvali.Dat"));
  EXPECT_EQ(saved.size(), 125u);
  EXPECT_EQ(saved, EXAMPLE_FILE);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"Quenvali.Dat"});
  // The name is read right after the drawn prompt, in white on black.
  EXPECT_EQ(rig.console.cursor_column(), 54);
  EXPECT_EQ(rig.console.cursor_row(), 1);
  EXPECT_EQ(rig.console.foreground(), 15);
  EXPECT_EQ(rig.console.background(), 0);
  EXPECT_EQ(rig.bgi.color(), 15);
  EXPECT_EQ(rig.console.output(), "");
}

TEST_F(Save, name_is_used_exactly_as_typed) {
  struct Case {
    const char* what;
    std::string typed;
  };
  for (const Case& c :
       {Case{"no extension is added", "motor"}, Case{"blanks only are a name", "   "},
        Case{"blanks are not trimmed", " a b "}, Case{"case is kept", "MiXeD.dat"}}) {
    Rig rig(headless, c.typed + "\n");
    MotorState motor = worked_motor();
    ASSERT_EQ(rig.save(motor), std::nullopt) << c.what;
    EXPECT_EQ(rig.file.FILENAME, c.typed) << c.what;
    EXPECT_EQ(read_file(dir.path(c.typed)), EXAMPLE_FILE) << c.what;
  }
  EXPECT_EQ(dir.entries().size(), 4u);
}

TEST_F(Save, existing_file_is_replaced_whole_and_keeps_its_permissions) {
  const auto target = dir.path("motor.dat");
  write_file(target, std::string(4000, 'x'));
  ::chmod(target.c_str(), 0640);
  Rig rig(headless, "motor.dat\n");
  MotorState motor = worked_motor();
  ASSERT_EQ(rig.save(motor), std::nullopt);
  EXPECT_EQ(read_file(target), EXAMPLE_FILE);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"motor.dat"});
}

TEST_F(Save, through_a_link_the_file_it_names_is_replaced) {
  write_file(dir.path("real.dat"), "old\r\n");
  std::filesystem::create_symlink("real.dat", dir.path("link.dat"));
  Rig rig(headless, "link.dat\n");
  MotorState motor = worked_motor();
  ASSERT_EQ(rig.save(motor), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.dat")));
  EXPECT_EQ(read_file(dir.path("real.dat")), EXAMPLE_FILE);
}

TEST_F(Save, a_pipe_is_written_directly_and_stays_a_pipe) {
  const auto fifo = dir.path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = read_file(fifo); });
  Rig rig(headless, "pipe\n");
  MotorState motor = worked_motor();
  const auto stopped = rig.save(motor);
  reader.join();
  EXPECT_EQ(stopped, std::nullopt) << rig.console.output();
  EXPECT_EQ(received, EXAMPLE_FILE);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"pipe"});
}

struct Failure {
  const char* name;
  std::string input;    // console input at the prompt
  std::string message;  // the one line after the bell
};

// Keeps the case's name, not a dump of its bytes, in the test list.
void PrintTo(const Failure& failure, std::ostream* os) {
  *os << failure.name;
}

class SaveFailure : public Save, public ::testing::WithParamInterface<Failure> {};

TEST_P(SaveFailure, stops_with_one_line_and_leaves_nothing_behind) {
  write_file(dir.path("keep.dat"), "unchanged\r\n");
  Rig rig(headless, GetParam().input);
  MotorState motor = worked_motor();
  EXPECT_EQ(rig.save(motor), 1);
  EXPECT_EQ(rig.console.output(), std::string(1, BELL) + GetParam().message + "\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"keep.dat"});
  EXPECT_EQ(read_file(dir.path("keep.dat")), "unchanged\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveFailure,
    ::testing::Values(
        Failure{"missing_directory", "no/such/dir/motor.dat\n",
                "Unable to create motor data file no/such/dir/motor.dat."},
        Failure{"a_directory", ".\n", "Unable to create motor data file .."},
        Failure{"below_a_file", "keep.dat/motor.dat\n",
                "Unable to create motor data file keep.dat/motor.dat."},
        Failure{"full_device", "/dev/full\n",
                "Unable to write motor data file /dev/full: No space left on device."},
        Failure{"input_ended", "", "Input ended before a file name was given; nothing was saved."}),
    [](const auto& info) { return std::string(info.param.name); });

// A value rounded to the field's fifteen digits must still read back, and the
// motor as read back must still have an envelope; otherwise nothing is
// written. The field is printf's %.14E of the value with a four-digit exponent.
TEST_F(Save, a_motor_that_would_not_read_back_is_not_saved) {
  const struct {
    const char* name;
    MotorState motor;
    const char* message;  // empty: saved
  } cases[] = {
      {"the largest resistance rounds past the largest double",
       testing::motor_with(12, 5, 0, 0, 1.7976931348623157e308),
       "Unable to save motor data file m.dat: its RC, saved as 1.79769313486232E+0308, would not "
       "read back as a number."},
      {"an extreme motor loses its envelope in the rounding",
       testing::motor_with(3.5821125000000004e+239, 6.8839768999999994e-22, 1.7773705e-215,
                           4.1046759999999996e-178, 4.3163446999999999e+249),
       "Unable to save motor data file m.dat: its values, as saved, would not read back as a "
       "working motor (Operating envelope out of range: MAXHP :-Infinity)."},
      {"a huge resistance that reads back", testing::motor_with(12, 5, 0, 0, 1e300), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MotorState motor = c.motor;
    GETMISSINGPARAMETERS(motor);  // a motor the run itself accepted
    Rig rig(headless, "m.dat\n");
    const std::string message = c.message;
    EXPECT_EQ(rig.save(motor), message.empty() ? std::nullopt : std::optional<int>(1));
    EXPECT_EQ(rig.console.output(), message.empty() ? "" : std::string(1, BELL) + message + "\n");
    EXPECT_EQ(dir.entries().size(), message.empty() ? 1u : 0u);
    std::filesystem::remove(dir.path("m.dat"));
  }
}

// Root passes every permission check, so these saves run in a child as an
// ordinary user.
struct ReadOnly {
  const char* name;
  // Makes motor.dat (holding "old\r\n") in dir impossible to replace.
  void (*protect)(const std::filesystem::path& dir);
};

void PrintTo(const ReadOnly& c, std::ostream* os) {
  *os << c.name;
}

class SaveReadOnly : public Save, public ::testing::WithParamInterface<ReadOnly> {};

TEST_P(SaveReadOnly, old_file_stays_and_the_save_stops_with_one_line) {
  write_file(dir.path("motor.dat"), "old\r\n");
  GetParam().protect(dir.path());
  if (HasFatalFailure()) return;
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        Rig rig(headless, "motor.dat\n");
        MotorState motor = worked_motor();
        const bool stopped = rig.save(motor) == 1;
        const bool said = rig.console.output() == "\aUnable to create motor data file motor.dat.\n";
        std::_Exit(stopped && said ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(dir.path("motor.dat")), "old\r\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"motor.dat"});
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveReadOnly,
                         ::testing::Values(ReadOnly{"read_only_directory",
                                                    [](const std::filesystem::path& dir) {
                                                      ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
                                                    }},
                                           // The directory is the saving user's own, so only the
                                           // file's mode can stop the replacement.
                                           ReadOnly{
                                               "read_only_file",
                                               [](const std::filesystem::path& dir) {
                                                 ASSERT_EQ(
                                                     ::chmod((dir / "motor.dat").c_str(), 0444), 0);
                                                 if (::geteuid() == 0) {
                                                   ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
                                                 }
                                               }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that fills while the data goes out: the file-size limit makes the
// write fail halfway, as a full disk would.
TEST_F(Save, write_failing_halfway_keeps_the_old_file_and_removes_the_temporary) {
  write_file(dir.path("motor.dat"), std::string(300, 'o'));
  Rig rig(headless, "motor.dat\n");
  MotorState motor = worked_motor();

  std::optional<int> stopped;
  {
    const FileSizeLimit limit(60);
    ASSERT_TRUE(limit.active());
    stopped = rig.save(motor);
  }

  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(rig.console.output(), "\aUnable to write motor data file motor.dat: File too large.\n");
  EXPECT_EQ(read_file(dir.path("motor.dat")), std::string(300, 'o'));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"motor.dat"});
}

// The window shows the typed name itself: the same picture as the library
// drawing the final name there, whatever was typed and taken back.
class SaveInWindow : public Save {
 protected:
  // The strip as it should look with `name` typed after the prompt.
  static std::vector<std::uint8_t> expected_strip(const std::string& name) {
    testing::MachineRig rig;
    rig.open_graphics();
    rig.bgi.SetColor(15);
    rig.bgi.OutTextXY(120, 5, "Input data file name [Quenvali.Dat] : ");
    rig.bgi.OutTextXY(424, 5, name);
    return strip(rig.adapter);
  }
  static std::vector<std::uint8_t> strip(const vga::Adapter& adapter) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y <= 20; ++y)
      for (int x = 0; x < 640; ++x) pixels.push_back(adapter.pixel(x, y));
    return pixels;
  }
};

TEST_F(SaveInWindow, typed_name_is_echoed_edited_and_saved) {
  struct Case {
    const char* what;
    std::deque<std::uint8_t> keys;
    std::string name;
  };
  const Case cases[] = {
      {"backspace takes back the last character", {'x', 'y', 8, 'z', 13}, "xz"},
      {"extended keys are ignored", {'a', 0, 0x4B, 'b', 0, 0x53, 13}, "ab"},
      {"escape throws away the typed text", {'q', 'r', 27, 's', 13}, "s"},
      {"backspace at the start does nothing", {8, 8, 'k', 13}, "k"},
      {"backspace takes back a whole UTF-8 character", {'m', 0xC3, 0xA9, 8, 'o', 13}, "mo"},
      {"enter alone is the default name", {13}, "Quenvali.Dat"},
  };
  // The pattern as the strip alone leaves it: editing must not change it.
  std::uint16_t pattern_after_strip = 0;
  {
    ScriptedWindow window({13});
    Rig rig(window);
    rig.raster.SETBITPATTERN(0xCCCC);
    MotorState motor = worked_motor();
    ASSERT_EQ(rig.save(motor), std::nullopt);
    pattern_after_strip = rig.raster.bit_pattern();
    std::filesystem::remove(dir.path("Quenvali.Dat"));
  }
  for (const Case& c : cases) {
    ScriptedWindow window(c.keys);
    Rig rig(window);
    // The chart leaves a dotted pattern: erasing must still blank whole cells.
    rig.raster.SETBITPATTERN(0xCCCC);
    MotorState motor = worked_motor();
    ASSERT_EQ(rig.save(motor), std::nullopt) << c.what;
    EXPECT_EQ(rig.file.FILENAME, c.name) << c.what;
    EXPECT_EQ(read_file(dir.path(c.name)), EXAMPLE_FILE) << c.what;
    const std::string shown = c.name == "Quenvali.Dat" ? "" : c.name;
    EXPECT_EQ(strip(rig.adapter), expected_strip(shown)) << c.what;
    EXPECT_EQ(rig.raster.bit_pattern(), pattern_after_strip) << c.what;
    EXPECT_GT(window.presents(), 0) << c.what;
    EXPECT_EQ(rig.console.output(), "") << c.what;
    std::filesystem::remove(dir.path(c.name));
  }
}

TEST_F(SaveInWindow, closing_the_window_at_the_prompt_saves_nothing) {
  ScriptedWindow window({'a', 'b'});
  Rig rig(window);
  MotorState motor = worked_motor();
  EXPECT_EQ(rig.save(motor), 1);
  EXPECT_EQ(rig.console.output(),
            "\aInput ended before a file name was given; nothing was saved.\n");
  EXPECT_TRUE(dir.entries().empty());
}

// Cut, a long name could be another, existing file, which would be replaced.
TEST_F(SaveInWindow, a_name_is_never_cut_and_the_host_says_when_it_is_too_long) {
  const std::string cut(255, 'n');
  write_file(dir.path(cut), "old\r\n");
  std::deque<std::uint8_t> keys(300, 'n');
  keys.push_back(13);
  ScriptedWindow window(keys);
  Rig rig(window);
  MotorState motor = worked_motor();
  EXPECT_EQ(rig.save(motor), 1);
  EXPECT_EQ(rig.file.FILENAME, std::string(300, 'n'));
  EXPECT_EQ(rig.console.output(), "\aUnable to create motor data file " + std::string(300, 'n') +
                                      ": " + std::strerror(ENAMETOOLONG) + ".\n");
  EXPECT_EQ(read_file(dir.path(cut)), "old\r\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{cut});
}

}  // namespace
}  // namespace pmdc
