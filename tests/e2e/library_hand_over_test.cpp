// The statically linked pmdc and its dynamically linked companion: a run
// that may load a library is the companion's, byte for byte; any other
// stays in the process the loader never started; and without the companion
// a library is refused with the reason.
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace pmdc::testing {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

// Each test runs the real program in a temporary directory of its own, with a prepared environment
// and one typed key, and judges it by exit code, output streams and files written. The table of
// cases drives three runs apiece: one traced through the loader's own debug output, then the
// static program and the companion side by side. The later tests take the companion away, or start
// the dynamic program through the loader found in this test's own program headers. The first two
// tests need PMDC_DYNAMIC_PROGRAM; the last falls back to program_path() without it.
const std::string DEMO_MOTOR = source_path("examples/demo.dat");

// No display server unless a case names one.
Env with(const Env& env) {
  // The blanks go in first and the given values replace them by name, so {"DISPLAY", ":77"} still
  // leaves WAYLAND_DISPLAY and SDL_VIDEODRIVER empty.
  Env all = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
  for (const auto& [name, value] : env) all[name] = value;
  return all;
}

#ifdef PMDC_DYNAMIC_PROGRAM

// The directory is the working directory, so a relative name such as chart.pdf in PMDC_PRINTER
// lands there and cannot meet another run's file.
ProgramOutcome run_in(const TempDir& dir, const std::string& program, const Env& env,
                      const std::string& key) {
  ProgramRequest request;
  request.args = {DEMO_MOTOR};
  request.input = key;
  request.env = with(env);
  request.cwd = dir.path();
  request.program = program;
  return run_program(request);
}

struct HandOverCase {
  const char* name;
  Env env;
  const char* key;
  bool hands_over;
  // Null where the case prints nothing.
  const char* output;  // a file the run writes, compared too
};

// Cases come in opposed pairs: a .pdf name hands over, but the same name with escp does not; a
// server with "auto" hands over, but with "NONE" it does not. The PDF case pins SOURCE_DATE_EPOCH
// because its two files are compared byte for byte and a PDF carries its creation time.
const HandOverCase CASES[] = {
    {"epson printout, no display", {{"PMDC_PRINTER", "chart.prn"}}, "p", false, "chart.prn"},
    {"pdf printout",
     {{"PMDC_PRINTER", "chart.pdf"}, {"SOURCE_DATE_EPOCH", "0"}},
     "p",
     true,
     "chart.pdf"},
    {"png page by its format",
     {{"PMDC_PRINTER", "chart.out"}, {"PMDC_PRINT_FORMAT", "png"}},
     "p",
     true,
     "chart.out"},
    {"epson format named over a .pdf name",
     {{"PMDC_PRINTER", "chart.pdf"}, {"PMDC_PRINT_FORMAT", "escp"}},
     "p",
     false,
     "chart.pdf"},
    {"window on a display nobody answers",
     {{"PMDC_DISPLAY", "window"}, {"DISPLAY", ":77"}},
     "q",
     true,
     nullptr},
    {"window tried first by default",
     {{"PMDC_DISPLAY", "auto"}, {"DISPLAY", ":77"}},
     "q",
     true,
     nullptr},
    {"a wayland server named",
     {{"PMDC_DISPLAY", "auto"}, {"WAYLAND_DISPLAY", "wayland-77"}},
     "q",
     true,
     nullptr},
    {"the window named without a server", {{"PMDC_DISPLAY", "window"}}, "q", false, nullptr},
    {"the terminal named with a server",
     {{"PMDC_DISPLAY", "Terminal"}, {"DISPLAY", ":77"}},
     "q",
     false,
     nullptr},
    {"no display named with a server",
     {{"PMDC_DISPLAY", "NONE"}, {"DISPLAY", ":77"}},
     "q",
     false,
     nullptr},
    {"a refused setting", {{"PMDC_PRINT_FORMAT", "ps"}, {"DISPLAY", ":77"}}, "q", false, nullptr},
};

TEST(LibraryHandOver, runs_that_may_load_a_library_are_the_companions_to_the_byte) {
  for (const HandOverCase& c : CASES) {
    // The trace needs a run of its own, since LD_DEBUG writes to standard error, which is compared
    // below.
    TempDir traced_dir, static_dir, dynamic_dir;
    Env traced = c.env;
    traced["LD_DEBUG"] = "libs";  // the loader names each library it looks for
    const ProgramOutcome trace = run_in(traced_dir, program_path(), traced, c.key);
    // Checked both ways: a case with hands_over false fails if the loader looks for even one
    // library.
    EXPECT_EQ(trace.err.find("find library=") != std::string::npos, c.hands_over) << c.name;
    const ProgramOutcome mine = run_in(static_dir, program_path(), c.env, c.key);
    const ProgramOutcome theirs = run_in(dynamic_dir, PMDC_DYNAMIC_PROGRAM, c.env, c.key);
    EXPECT_EQ(mine.code, theirs.code) << c.name;
    EXPECT_EQ(mine.out, theirs.out) << c.name;
    EXPECT_EQ(mine.err, theirs.err) << c.name;
    if (c.output) {
      const std::string written = static_dir.read(c.output);
      // Two empty files would compare equal, so emptiness is ruled out first.
      EXPECT_FALSE(written.empty()) << c.name;
      EXPECT_TRUE(written == dynamic_dir.read(c.output)) << c.name << ": the files differ";
    }
  }
}

TEST(LibraryHandOver, without_the_companion_a_library_is_refused_with_the_reason) {
  TempDir alone;
  const fs::path program = alone.path("pmdc");
  // Copying the program file by itself leaves the companion behind.
  fs::copy_file(program_path(), program);
  const ProgramOutcome pdf = run_in(alone, program.string(), {{"PMDC_PRINTER", "chart.pdf"}}, "p");
  EXPECT_EQ(pdf.code, 1) << pdf.out;
  EXPECT_EQ(last_line(pdf.out),
            "\aPrinter \"chart.pdf\" could not be printed as a PDF: cannot load cairo "
            "(libcairo.so.2: this pmdc is linked statically and its dynamically linked "
            "companion was not found).");
  EXPECT_FALSE(fs::exists(alone.path("chart.pdf")));
  const ProgramOutcome window =
      run_in(alone, program.string(), {{"PMDC_DISPLAY", "window"}, {"DISPLAY", ":77"}}, "q");
  EXPECT_NE(window.err.find("pmdc: cannot load SDL2 (libSDL2-2.0.so.0: this pmdc is linked "
                            "statically"),
            std::string::npos)
      << window.err;
}

#endif

// The dynamic loader this test program was started by, from its headers.
std::string own_interpreter() {
  // Stays empty if the test program has no PT_INTERP header, as when it is linked statically; the
  // caller asserts against that.
  std::string path;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& header = info->dlpi_phdr[i];
          // The header holds an address relative to where the object was loaded, so the load
          // address is added; for a position-independent program it is not zero.
          if (header.p_type == PT_INTERP) {
            *static_cast<std::string*>(out) =
                reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
          }
        }
        // A nonzero result ends the walk after the first object, which is the main program; the
        // libraries after it are not wanted.
        return 1;
      },
      &path);
  return path;
}

// Started through the loader by hand, a dynamically linked pmdc is still
// one that loads its libraries itself.
TEST(LibraryHandOver, the_loader_run_by_hand_still_loads_libraries) {
#ifdef PMDC_DYNAMIC_PROGRAM
  const std::string dynamic = PMDC_DYNAMIC_PROGRAM;
#else
  const std::string dynamic = program_path();
#endif
  const std::string loader = own_interpreter();
  ASSERT_FALSE(loader.empty());
  TempDir dir;
  ProgramRequest request;
  request.program = loader;
  // The loader takes the program to start as its first argument and passes on the rest.
  request.args = {dynamic, DEMO_MOTOR};
  request.input = "p";
  request.env = with({{"PMDC_PRINTER", "chart.pdf"}});
  request.cwd = dir.path();
  const ProgramOutcome outcome = run_program(request);
  EXPECT_EQ(outcome.code, 0) << outcome.out << outcome.err;
  EXPECT_EQ(dir.read("chart.pdf").substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace pmdc::testing
