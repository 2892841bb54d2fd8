// The P key in the running program: where the printout goes, and a
// destination that fails reported after graphics closes with exit code 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

using testing::last_line;
using testing::read_file;
using testing::run_program;
using testing::TempDir;

const std::string DEMO = testing::source_path("examples/demo.dat");

testing::ProgramOutcome print(const TempDir& dir, const std::string& key,
                              const std::map<std::string, std::string>& env = {}) {
  return run_program(dir.path(), {DEMO}, key, env);
}

TEST(PrinterProgram, default_destination_is_appended_and_untouched_without_p) {
  TempDir dir;
  EXPECT_EQ(print(dir, "X").code, 0);
  // The key X ends the run without printing, so not even an empty file may appear in the working
  // directory.
  EXPECT_TRUE(dir.entries().empty());
  EXPECT_EQ(print(dir, "P").code, 0);
  const std::string one = read_file(dir.path("lpt1.prn"));
  // ASSERT stops the test here, since an empty first printout would satisfy the doubled comparison
  // below.
  ASSERT_EQ(one.size(), 38828u);
  EXPECT_EQ(print(dir, "p").code, 0);
  EXPECT_EQ(read_file(dir.path("lpt1.prn")), one + one);
}

TEST(PrinterProgram, command_receives_the_printout) {
  TempDir dir;
  // The leading bar makes the rest of the value a command. Its relative piped.prn must turn up in
  // dir, so the command has to run in the program's working directory.
  const auto outcome = print(dir, "P", {{"PMDC_PRINTER", "|cat > piped.prn"}});
  EXPECT_EQ(outcome.code, 0) << outcome.out;
  EXPECT_EQ(read_file(dir.path("piped.prn")).size(), 38828u);
}

TEST(PrinterProgram, failing_destination_gives_one_line_and_exit_code_1) {
  struct Case {
    std::string destination;
    std::string line;
  };
  // In the last case the command reads nothing, so the unread count equals the whole printout,
  // 38828 bytes.
  const Case cases[] = {
      {"no/dir/lpt1.prn",
       "\aPrinter \"no/dir/lpt1.prn\" could not be opened: No such file or directory."},
      {"/dev/full",
       "\aPrinter \"/dev/full\" could not be written: No space left on device; the rest of the "
       "printout was dropped."},
      {"|exit 3", "\aPrinter command \"exit 3\" exited with status 3."},
      {"|true",
       "\aPrinter command \"true\" exited before reading all of the printout (38828 bytes left "
       "unread)."},
  };
  for (const Case& c : cases) {
    // A fresh directory for each destination keeps files left by one case away from the next.
    TempDir dir;
    const auto outcome = print(dir, "P", {{"PMDC_PRINTER", c.destination}});
    EXPECT_EQ(outcome.code, 1) << c.destination;
    EXPECT_EQ(last_line(outcome.out), c.line) << c.destination;
  }
}

}  // namespace
}  // namespace pmdc
