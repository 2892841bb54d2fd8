// Whole-program figures: the headless run as a process beside processes that
// do (almost) nothing, and the in-process stages beside plain memory reads of
// the same size. Only ratios within one run mean anything; bench/report.sh
// turns the medians into them.
//
// Environment (set by bench/report.sh): PMDC_BENCH_BIN, the pmdc binary;
// PMDC_BENCH_DIR, a scratch directory holding motor.dat and key.txt.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/display_init.h"
#include "host/png/png_writer.h"
#include "host/printer/printer.h"
#include "motor/motor_state.h"
#include "motor/solver.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"
#include "pc/vga/adapter.h"
#include "printout/hardcopy.h"
#include "tests/support/memory_printer.h"
#include "tests/support/worked_motor.h"

namespace {

std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// One child process with stdin and stdout redirected; the exit status, or -1
// when it could not be started.
int run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& stdin_path, const std::string& stdout_path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

long file_size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void time_process(benchmark::State& state, const std::vector<std::string>& argv,
                  const std::vector<std::string>& env, const std::string& stdin_path,
                  const std::string& stdout_path) {
  for (auto _ : state) {
    if (run_process(argv, env, stdin_path, stdout_path) != 0) {
      state.SkipWithError("the process did not exit with 0");
      break;
    }
  }
}

// Baseline: starting a process that does nothing.
void BM_process_true(benchmark::State& state) {
  time_process(state, {"/bin/true"}, {}, "/dev/null", "/dev/null");
}

// Baseline: a process that only writes as many bytes as one printout.
void BM_process_write_printout_bytes(benchmark::State& state) {
  const std::string out = env_or_empty("PMDC_BENCH_DIR") + "/bytes.out";
  time_process(state, {"/usr/bin/head", "-c", "38828", "/dev/zero"}, {}, "/dev/null", out);
  if (file_size(out) != 38828) state.SkipWithError("head did not write 38,828 bytes");
}

// The whole program, headless: data file on the command line, key P on
// stdin, the printout to a file named printout_name (which picks the format),
// and a screenshot beside it when screenshot_name is given.
void headless_print(benchmark::State& state, const std::string& printout_name,
                    const std::string& screenshot_name = "") {
  const std::string bin = env_or_empty("PMDC_BENCH_BIN");
  const std::string dir = env_or_empty("PMDC_BENCH_DIR");
  if (bin.empty() || dir.empty()) {
    state.SkipWithError("PMDC_BENCH_BIN and PMDC_BENCH_DIR are not set");
    return;
  }
  const std::string printout = dir + "/" + printout_name;
  std::vector<std::string> env = {"PMDC_DISPLAY=none", "PMDC_PRINTER=" + printout,
                                  "PATH=/usr/bin:/bin", "SOURCE_DATE_EPOCH=0"};
  if (!screenshot_name.empty()) env.push_back("PMDC_SCREENSHOT=" + dir + "/" + screenshot_name);
  // The printer file is appended to, so each run starts without one.
  for (auto _ : state) {
    state.PauseTiming();
    unlink(printout.c_str());
    state.ResumeTiming();
    if (run_process({bin, dir + "/motor.dat"}, env, dir + "/key.txt", dir + "/console.out") != 0) {
      state.SkipWithError("pmdc did not exit with 0");
      break;
    }
  }
}

void BM_process_pmdc_headless_print(benchmark::State& state) {
  headless_print(state, "printout.prn");
  const std::string dir = env_or_empty("PMDC_BENCH_DIR");
  if (file_size(dir + "/printout.prn") != 38828) {
    state.SkipWithError("the printout is not 38,828 bytes");
  }
}

// The same run printing a PDF page (cairo loaded) and a 300 dpi PNG page.
void BM_process_pmdc_headless_pdf(benchmark::State& state) {
  headless_print(state, "printout.pdf");
  if (file_size(env_or_empty("PMDC_BENCH_DIR") + "/printout.pdf") <= 0) {
    state.SkipWithError("no PDF was printed");
  }
}

void BM_process_pmdc_headless_png(benchmark::State& state) {
  headless_print(state, "printout.png");
  if (file_size(env_or_empty("PMDC_BENCH_DIR") + "/printout.png") <= 0) {
    state.SkipWithError("no PNG was printed");
  }
}

// The same run writing the PNG screenshot as well: the run the aim of
// twice /bin/true is about.
void BM_process_pmdc_headless_print_screenshot(benchmark::State& state) {
  headless_print(state, "printout-shot.prn", "shot.png");
  const std::string dir = env_or_empty("PMDC_BENCH_DIR");
  if (file_size(dir + "/printout-shot.prn") != 38828) {
    state.SkipWithError("the printout is not 38,828 bytes");
  }
  if (file_size(dir + "/shot.png") <= 0) state.SkipWithError("no screenshot was written");
}

// The program started and ended at once (--version): what loading the
// binary and its libraries costs before any stage runs.
// One run on a terminal that never answers its query, from the start to
// the keys' hint on the screen and on to the end after the key q; the
// query's wait is most of it. false when the run did not show the hint.
bool silent_terminal_run(const std::string& bin, const std::string& dir) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("PMDC_DISPLAY", "terminal", 1);
    setenv("TERM", "xterm", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execl(bin.c_str(), bin.c_str(), "motor.dat", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  bool shown = false;
  char buf[65536];
  for (int waits = 0; !shown && waits < 200; ++waits) {  // 20 s at most
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    shown = seen.find("P print, S save, any other key ends") != std::string::npos;
  }
  if (write(master, "q", 1) != 1) shown = false;
  while (read(master, buf, sizeof buf) > 0) {
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return shown && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_process_pmdc_terminal_silent(benchmark::State& state) {
  const std::string bin = env_or_empty("PMDC_BENCH_BIN");
  const std::string dir = env_or_empty("PMDC_BENCH_DIR");
  if (bin.empty() || dir.empty()) {
    state.SkipWithError("PMDC_BENCH_BIN and PMDC_BENCH_DIR are not set");
    return;
  }
  for (auto _ : state) {
    if (!silent_terminal_run(bin, dir)) {
      state.SkipWithError("the chart and its hint did not show, or the run failed");
      break;
    }
  }
}

void BM_process_pmdc_version(benchmark::State& state) {
  const std::string bin = env_or_empty("PMDC_BENCH_BIN");
  if (bin.empty()) {
    state.SkipWithError("PMDC_BENCH_BIN is not set");
    return;
  }
  time_process(state, {bin, "--version"}, {"PATH=/usr/bin:/bin"}, "/dev/null", "/dev/null");
}

// The example motor with its static friction left to be solved from one
// no-load point (12 V, 2216.1447859810396 RPM).
pmdc::MotorState example_motor() {
  pmdc::MotorState m = pmdc::testing::worked_motor();
  m.FS = 0;
  m.FINDFS = true;
  m.DATAPOINTS = 1;
  m.VOLTS[1] = 12;
  m.RPM[1] = pmdc::testing::WORKED_RPM_AT_12V;
  return m;
}

struct Display {
  pmdc::vga::Adapter adapter;
  pmdc::Bgi bgi{adapter};
  pmdc::GRAPHICS::Raster raster{adapter};
  Display() {
    if (!pmdc::RESETDISPLAYPARAMETERS(bgi, raster)) std::abort();
  }
};

// The example motor solved and charted on the display.
void draw_example_chart(Display& display) {
  pmdc::MotorState motor = example_motor();
  pmdc::GETMISSINGPARAMETERS(motor);
  pmdc::DISPLAYMOTORGRAPHICS(display.bgi, display.raster, motor);
}

void BM_solve_and_draw(benchmark::State& state) {
  Display display;
  for (auto _ : state) {
    draw_example_chart(display);
    benchmark::DoNotOptimize(display.adapter.plane_byte(0, 0));
  }
}

void BM_print_hardcopy(benchmark::State& state) {
  Display display;
  draw_example_chart(display);
  for (auto _ : state) {
    pmdc::MemoryPrinter printer;
    pmdc::PRINTHARDCOPY(display.bgi, printer);
    if (printer.bytes().size() != 38828) {
      state.SkipWithError("the printout is not 38,828 bytes");
      break;
    }
    benchmark::DoNotOptimize(printer.bytes().data());
  }
}

// The screenshot's encoding alone: the chart as a 4-bit PNG in memory.
void BM_encode_screen_png(benchmark::State& state) {
  Display display;
  draw_example_chart(display);
  for (auto _ : state) {
    const std::vector<std::uint8_t> png = pmdc::encode_screen_png(display.adapter);
    if (png.empty()) {
      state.SkipWithError("no PNG");
      break;
    }
    benchmark::DoNotOptimize(png.data());
  }
}

// Baseline: copying the picture once, 640 x 480 at four bits a pixel.
void BM_memcpy_150_kib(benchmark::State& state) {
  const std::vector<unsigned char> from(640 * 480 / 2, 0x5A);
  std::vector<unsigned char> to(from.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(from.data());
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
}

// Baseline: reading the four 38,400-byte planes of one screen once.
void BM_read_150_kib(benchmark::State& state) {
  std::vector<unsigned char> planes(4 * 38400);
  std::iota(planes.begin(), planes.end(), static_cast<unsigned char>(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(planes.data());
    unsigned sum = 0;
    for (unsigned char b : planes) sum += b;
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_process_true)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_process_write_printout_bytes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_process_pmdc_version)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_process_pmdc_headless_print)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_process_pmdc_headless_print_screenshot)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_process_pmdc_headless_pdf)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_process_pmdc_headless_png)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_process_pmdc_terminal_silent)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_solve_and_draw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_print_hardcopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_encode_screen_png)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_memcpy_150_kib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_read_150_kib)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
