// The terminal preview of the built program where the environment already
// says what the terminal can draw: the chart in character cells, no
// question sent that would only be waited on, and the window's library
// never loaded when no display server is named.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/program_launch.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace pmdc::testing {
namespace {

// A statically linked pmdc starts without the loader: any library it might
// load would be loaded by its dynamically linked companion, which is traced.
bool starts_without_loader() {
  TempDir dir;
  return run_program(dir.path(), {"--version"}, "", {{"LD_DEBUG", "libs"}})
             .err.find("find library=") == std::string::npos;
}

struct KnownTerminalCase {
  const char* name;
  std::map<std::string, std::string> env;
};

void PrintTo(const KnownTerminalCase& c, std::ostream* os) {
  *os << c.name;
}

class KnownTerminal : public ::testing::TestWithParam<KnownTerminalCase> {};

TEST_P(KnownTerminal, shows_cells_asks_nothing_and_loads_no_window) {
  TempDir dir;
  Launch launch;
  launch.env = {
      {"PMDC_DISPLAY", "auto"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"LD_DEBUG", "libs"}};
  for (const auto& [name, value] : GetParam().env) launch.env[name] = value;
  launch.out = Stream::terminal;
  ProgramRun run(dir.path(), launch);
  run.type("12\n5\n2\n0.5\n2\n");
  ASSERT_TRUE(run.wait_for_output("P print, S save, any other key ends")) << run.out();
  run.type("q");
  const Ended ended = run.finish();
  EXPECT_EQ(ended.code, 0) << ended.err;
  EXPECT_NE(ended.out.find("\xE2\x96\x80"), std::string::npos) << "the chart in half blocks";
  EXPECT_EQ(ended.out.find("\x1b[c"), std::string::npos) << "device attributes asked";
  EXPECT_EQ(ended.out.find("\x1b_G"), std::string::npos) << "graphics asked";
  // The dynamic loader names every library it looks for (LD_DEBUG=libs).
  EXPECT_TRUE(ended.err.find("find library=") != std::string::npos || starts_without_loader())
      << "no loader trace to judge";
  EXPECT_EQ(ended.err.find("libSDL2"), std::string::npos) << "the window's library was loaded";
}

INSTANTIATE_TEST_SUITE_P(Preview, KnownTerminal,
                         ::testing::Values(KnownTerminalCase{"dumb", {{"TERM", "dumb"}}},
                                           KnownTerminalCase{"linux_console", {{"TERM", "linux"}}},
                                           KnownTerminalCase{"tmux_3_3a",
                                                             {{"TERM", "tmux-256color"},
                                                              {"TMUX", "/tmp/tmux-0/default,1,0"},
                                                              {"TERM_PROGRAM", "tmux"},
                                                              {"TERM_PROGRAM_VERSION", "3.3a"}}},
                                           KnownTerminalCase{
                                               "gnu_screen",
                                               {{"TERM", "screen"}, {"STY", "1.pts-0.host"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pmdc::testing
