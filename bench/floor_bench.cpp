// Whole-process figures against floors: each run of the program is paired
// with a run of a program that does the least the same job needs (bench/
// floors/), the two taken in turn, the order swapped every pair, and the
// ratio of the pair kept. The median of those ratios is what a loaded or
// throttled machine changes least.
//
// Usage: pmdc_floor_bench PAIRS [SCENARIO...]; one line per scenario:
//   name subject_median_us floor_median_us median_of_ratios
// Environment (set by bench/report.sh): PMDC_BENCH_BIN, the pmdc binary;
// PMDC_BENCH_DIR, a scratch directory holding motor.dat and key.txt;
// PMDC_BENCH_FLOORS, the folder of the floor programs; PMDC_BENCH_DISPLAY,
// an X display for the window (no window scenario without it);
// PMDC_BENCH_TMUX, a tmux socket name whose session runs bench/tmux_pane.sh.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string HINT = "P print, S save, any other key ends";

std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

double now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// What one run gives: its wall time and peak resident memory, or failed.
struct Run {
  double us = -1;
  long max_rss_kib = 0;
  bool ok() const { return us >= 0; }
};

std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

int wait_child(pid_t pid, long& max_rss_kib) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  max_rss_kib = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child with stdin and stdout redirected, timed from fork to its end.
Run spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::string& in,
          const std::string& out) {
  const double start = now_us();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int i = open(in.c_str(), O_RDONLY),
              o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0 || dup2(o, 2) < 0) _exit(127);
    execve(argv[0].c_str(), c_strings(argv).data(), c_strings(env).data());
    _exit(127);
  }
  Run run;
  const int rc = wait_child(pid, run.max_rss_kib);
  if (rc == 0) run.us = now_us() - start;
  return run;
}

// A child on a fresh pseudo-terminal that never answers a query: timed
// from fork until it ends, the key q typed as soon as the hint shows.
// What it wrote up to the hint goes to shown when asked.
Run on_silent_terminal(std::vector<std::string> argv, std::vector<std::string> env,
                       const std::string& dir, std::string* shown = nullptr) {
  winsize size{};
  size.ws_col = 120;
  size.ws_row = 40;
  const double start = now_us();
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return {};
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    execve(argv[0].c_str(), c_strings(argv).data(), c_strings(env).data());
    _exit(127);
  }
  std::string seen;
  bool hinted = false;
  char buf[65536];
  for (int waits = 0; !hinted && waits < 2000; ++waits) {  // 20 s at most
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    hinted = seen.find(HINT) != std::string::npos;
  }
  if (shown) *shown = seen.substr(0, seen.find(HINT) + HINT.size());
  if (write(master, "q", 1) != 1) hinted = false;
  while (read(master, buf, sizeof buf) > 0) {
  }
  Run run;
  const int rc = wait_child(pid, run.max_rss_kib);
  close(master);
  if (rc == 0 && hinted) run.us = now_us() - start;
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? -1 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

struct Scenario {
  std::string name;
  std::function<Run()> subject, floor;
  // Peak memory instead of time: the ratio of the two runs' maxima.
  bool memory = false;
};

bool measure(const Scenario& s, int pairs) {
  std::vector<double> subject, floor, ratios;
  for (int i = 0; i < pairs; ++i) {
    Run a, b;
    if (i % 2 == 0) {
      a = s.subject();
      b = s.floor();
    } else {
      b = s.floor();
      a = s.subject();
    }
    if (!a.ok() || !b.ok()) {
      std::cerr << "floor_bench: " << s.name << ": a run failed\n";
      return false;
    }
    const double x = s.memory ? a.max_rss_kib : a.us, y = s.memory ? b.max_rss_kib : b.us;
    subject.push_back(x);
    floor.push_back(y);
    ratios.push_back(x / y);
  }
  std::printf("%s %.1f %.1f %.3f\n", s.name.c_str(), median(subject), median(floor),
              median(ratios));
  std::fflush(stdout);
  return true;
}

struct Setting {
  std::string bin, dir, floors, display, tmux;
};

std::vector<std::string> terminal_env(const std::string& term, bool terminal_forced) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=" + term, "PMDC_PRINTER=/dev/null",
                                  "LANG=C.UTF-8"};
  if (terminal_forced) env.push_back("PMDC_DISPLAY=terminal");
  return env;
}

long file_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The floors of the terminal: what the preview wrote up to its hint,
// captured from one run of the program on the same kind of terminal.
std::string capture_preview(const Setting& s, const std::string& term) {
  std::string shown;
  on_silent_terminal({s.bin, "motor.dat"}, terminal_env(term, false), s.dir, &shown);
  const std::string path = s.dir + "/preview-" + term + ".bytes";
  write_file(path, shown);
  return path;
}

std::vector<Scenario> headless(const Setting& s) {
  const std::string d = s.dir;
  const std::vector<std::string> env = {"PMDC_DISPLAY=none", "PATH=/usr/bin:/bin",
                                        "SOURCE_DATE_EPOCH=0"};
  auto pmdc = [=](bool shot) {
    return [=] {
      unlink((d + "/printout.prn").c_str());  // appended to: each run starts without one
      std::vector<std::string> e = env;
      e.push_back("PMDC_PRINTER=" + d + "/printout.prn");
      if (shot) e.push_back("PMDC_SCREENSHOT=" + d + "/shot.png");  // replaces the last one
      return spawn({s.bin, d + "/motor.dat"}, e, d + "/key.txt", d + "/console.out");
    };
  };
  // The floor writes what one run of the program wrote, byte counts taken
  // from it: its console into a file truncated each time as the program's
  // is (ext4 writes such a file's data out when it is closed), and its
  // screenshot over the one before.
  pmdc(true)();
  const std::string console = std::to_string(file_size(d + "/console.out")),
                    printout = std::to_string(file_size(d + "/printout.prn")),
                    picture = std::to_string(file_size(d + "/shot.png"));
  auto floor = [=](bool shot) {
    return [=] {
      unlink((d + "/floor.prn").c_str());
      std::vector<std::string> argv = {s.floors + "/headless_floor", d + "/motor.dat", console,
                                       d + "/floor.prn", printout};
      if (shot) argv.insert(argv.end(), {d + "/floor.png", picture});
      return spawn(argv, {}, d + "/key.txt", d + "/floor-console.out");
    };
  };
  // The floor as first set: no console, the screenshot a new file.
  auto bare_floor = [=](bool shot) {
    return [=] {
      unlink((d + "/floor.prn").c_str());
      unlink((d + "/floor.png").c_str());
      std::vector<std::string> argv = {s.floors + "/headless_floor", d + "/motor.dat", "0",
                                       d + "/floor.prn", printout};
      if (shot) argv.insert(argv.end(), {d + "/floor.png", picture});
      return spawn(argv, {}, d + "/key.txt", "/dev/null");
    };
  };
  return {{"headless_print", pmdc(false), floor(false)},
          {"headless_print_screenshot", pmdc(true), floor(true)},
          {"headless_print_bare", pmdc(false), bare_floor(false)},
          {"headless_print_screenshot_bare", pmdc(true), bare_floor(true)}};
}

std::vector<Scenario> terminal(const Setting& s) {
  std::vector<Scenario> out;
  for (const std::string term : {"dumb", "xterm"}) {
    const std::string bytes = capture_preview(s, term);
    out.push_back(
        {"silent_terminal_" + term,
         [=] {
           return on_silent_terminal({s.bin, "motor.dat"}, terminal_env(term, false), s.dir);
         },
         [=] {
           return on_silent_terminal({s.floors + "/terminal_floor", bytes},
                                     terminal_env(term, false), s.dir);
         }});
  }
  // Peak memory of the default setting against the terminal named outright.
  out.push_back(
      {"terminal_memory_default_vs_named",
       [=] {
         return on_silent_terminal({s.bin, "motor.dat"}, terminal_env("dumb", false), s.dir);
       },
       [=] {
         return on_silent_terminal({s.bin, "motor.dat"}, terminal_env("dumb", true), s.dir);
       },
       true});
  return out;
}

// A tmux server of the benchmark's own, one pane running a shell loop that
// runs each command written to a FIFO; what the pane shows comes back
// through pipe-pane on another FIFO. A run is timed from the command's
// write until its hint comes back; the key and the end are not timed.
class TmuxPane {
 public:
  explicit TmuxPane(const std::string& dir)
      : dir_(dir), socket_("pmdc-bench-" + std::to_string(getpid())) {
    control_ = dir + "/tmux-control";
    const std::string shown = dir + "/tmux-shown";
    unlink(control_.c_str());
    unlink(shown.c_str());
    if (mkfifo(control_.c_str(), 0600) != 0 || mkfifo(shown.c_str(), 0600) != 0) return;
    shown_ = open(shown.c_str(), O_RDONLY | O_NONBLOCK);
    const std::string loop = dir + "/tmux-loop.sh";
    write_file(loop, "unset DISPLAY WAYLAND_DISPLAY\nwhile read -r cmd <" + control_ +
                         "; do eval \"$cmd\"; echo pmdc-bench-done; done\n");
    if (!tmux("new-session -d -x 120 -y 40 'sh " + loop + "'") ||
        !tmux("pipe-pane -o 'cat > " + shown + "'"))
      return;
    ok_ = shown_ >= 0;
  }
  ~TmuxPane() {
    tmux("kill-server");
    if (shown_ >= 0) close(shown_);
  }
  bool ok() const { return ok_; }

  // The command's output up to the hint, and the time to it.
  Run run(const std::string& command, std::string* shown = nullptr) {
    if (!ok_) return {};
    drain();
    const double start = now_us();
    const int control = open(control_.c_str(), O_WRONLY);
    const std::string line = "cd " + dir_ + " && " + command + "\n";
    const bool sent = control >= 0 &&
                      write(control, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (control >= 0) close(control);
    Run result;
    if (!sent || !wait_for(HINT)) return {};
    result.us = now_us() - start;
    if (shown) *shown = seen_.substr(0, seen_.find(HINT) + HINT.size());
    if (!tmux("send-keys q") || !wait_for("pmdc-bench-done")) return {};
    return result;
  }

 private:
  bool tmux(const std::string& args) {
    return std::system(
               ("tmux -L " + socket_ + " -f /dev/null " + args + " >/dev/null 2>&1").c_str()) == 0;
  }
  void drain() {
    seen_.clear();
    char buf[65536];
    while (read(shown_, buf, sizeof buf) > 0) {
    }
  }
  bool wait_for(const std::string& text) {
    char buf[65536];
    for (int waits = 0; waits < 20000; ++waits) {  // 20 s at most
      if (seen_.find(text) != std::string::npos) return true;
      pollfd p{shown_, POLLIN, 0};
      if (poll(&p, 1, 1) <= 0) continue;
      const ssize_t n = read(shown_, buf, sizeof buf);
      if (n > 0) seen_.append(buf, static_cast<std::size_t>(n));
    }
    return false;
  }

  std::string dir_, socket_, control_, seen_;
  int shown_ = -1;
  bool ok_ = false;
};

std::vector<Scenario> in_tmux(const Setting& s) {
  if (s.tmux.empty()) return {};
  static TmuxPane pane(s.dir);
  if (!pane.ok()) {
    std::cerr << "floor_bench: no tmux pane\n";
    return {};
  }
  std::string shown;
  const std::string run_pmdc = "PMDC_PRINTER=/dev/null " + s.bin + " motor.dat";
  pane.run(run_pmdc, &shown);
  const std::string bytes = s.dir + "/preview-tmux.bytes";
  write_file(bytes, shown);
  return {{"tmux", [=] { return pane.run(run_pmdc); },
           [=] { return pane.run(s.floors + "/terminal_floor " + bytes); }}};
}

std::vector<Scenario> window(const Setting& s) {
  if (s.display.empty()) return {};
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin",  "DISPLAY=" + s.display,
                                        "PMDC_DISPLAY=window", "PMDC_PRINTER=/dev/null",
                                        "LANG=C.UTF-8",        "HOME=" + s.dir};
  return {{"window",
           [=] {
             return spawn({s.bin, s.dir + "/motor.dat"}, env, s.dir + "/quit-key.txt", "/dev/null");
           },
           [=] {
             return spawn({s.floors + "/window_floor"}, env, s.dir + "/quit-key.txt", "/dev/null");
           }}};
}

}  // namespace

int main(int argc, char** argv) {
  Setting s{env_or_empty("PMDC_BENCH_BIN"), env_or_empty("PMDC_BENCH_DIR"),
            env_or_empty("PMDC_BENCH_FLOORS"), env_or_empty("PMDC_BENCH_DISPLAY"),
            env_or_empty("PMDC_BENCH_TMUX")};
  if (argc < 2 || s.bin.empty() || s.dir.empty() || s.floors.empty()) {
    std::cerr << "usage: PMDC_BENCH_BIN=... PMDC_BENCH_DIR=... PMDC_BENCH_FLOORS=... "
                 "pmdc_floor_bench PAIRS [SCENARIO...]\n";
    return 2;
  }
  const int pairs = std::atoi(argv[1]);
  std::vector<std::string> wanted(argv + 2, argv + argc);
  write_file(s.dir + "/quit-key.txt", "x");
  std::vector<Scenario> all;
  for (auto group : {headless, terminal, in_tmux, window})
    for (auto& scenario : group(s)) all.push_back(std::move(scenario));
  bool ok = true;
  for (const Scenario& scenario : all) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), scenario.name) == wanted.end())
      continue;
    ok = measure(scenario, pairs) && ok;
  }
  return ok ? 0 : 1;
}
