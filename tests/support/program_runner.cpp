#include "tests/support/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

namespace pmdc::testing {

namespace {

// The environment of the child: the caller's without its PMDC_ settings,
// then PMDC_DISPLAY=none, then the run's own. A variable the run sets is
// left out of the caller's too: getenv finds the first of two entries, and
// package builds export SOURCE_DATE_EPOCH to every test.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env{{"PMDC_DISPLAY", "none"}};
  for (const auto& [name, value] : extra) env[name] = value;
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string name(entry.substr(0, entry.find('=')));
    if (name.rfind("PMDC_", 0) != 0 && env.count(name) == 0) entries.emplace_back(*e);
  }
  for (const auto& [name, value] : env) {
    std::string entry = name;
    entry += '=';
    entry += value;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

[[noreturn]] void exec_child(const ProgramRequest& run, const std::array<int, 6>& fds,
                             std::vector<char*>& argv, std::vector<char*>& envp) {
  const int in = run.stdin_path.empty() ? fds[0] : ::open(run.stdin_path.c_str(), O_RDONLY);
  const int err = run.merge_err ? fds[3] : fds[5];
  if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(fds[3], 1) < 0 || ::dup2(err, 2) < 0 ||
      ::chdir(run.cwd.c_str()) != 0) {
    ::_exit(126);
  }
  for (int fd : fds) ::close(fd);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

}  // namespace

ProgramOutcome run_program(const ProgramRequest& run) {
  // Prepared before the fork: the child only calls what is safe there.
  std::vector<std::string> args{run.program.empty() ? program_path() : run.program};
  args.insert(args.end(), run.args.begin(), run.args.end());
  std::vector<std::string> env = child_environment(run.env);
  std::vector<char*> argv = pointers(args), envp = pointers(env);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  ProgramOutcome outcome;
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return outcome;
  const std::array<int, 6> fds{in_pipe[0],  in_pipe[1],  out_pipe[0],
                               out_pipe[1], err_pipe[0], err_pipe[1]};
  const pid_t child = ::fork();
  if (child == 0) exec_child(run, fds, argv, envp);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // A program that stops reading must not end the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);

  int input = in_pipe[1];
  std::size_t written = 0;
  if (run.input.empty()) ::close(input), input = -1;
  std::array<int, 2> outputs{out_pipe[0], err_pipe[0]};
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(PROGRAM_BOUND_SECONDS);
  while (outputs[0] >= 0 || outputs[1] >= 0) {
    if (std::chrono::steady_clock::now() > bound) {
      outcome.timed_out = true;
      ::kill(child, SIGKILL);
      break;
    }
    pollfd polled[3] = {{outputs[0], POLLIN, 0}, {outputs[1], POLLIN, 0}, {input, POLLOUT, 0}};
    if (::poll(polled, 3, 100) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (outputs[i] < 0 || !(polled[i].revents & (POLLIN | POLLHUP))) continue;
      char chunk[4096];
      const ssize_t got = ::read(outputs[i], chunk, sizeof chunk);
      if (got <= 0) {
        ::close(outputs[i]);
        outputs[i] = -1;
      } else {
        (i == 0 ? outcome.out : outcome.err).append(chunk, static_cast<std::size_t>(got));
      }
    }
    if (input >= 0 && (polled[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = ::write(input, run.input.data() + written, run.input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 || written == run.input.size()) ::close(input), input = -1;
    }
  }
  for (int fd : {input, outputs[0], outputs[1]}) {
    if (fd >= 0) ::close(fd);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

ProgramOutcome run_program(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                           const std::string& input,
                           const std::map<std::string, std::string>& env) {
  ProgramRequest run;
  run.args = args;
  run.input = input;
  run.env = env;
  run.cwd = cwd;
  return run_program(run);
}

std::string last_line(const std::string& out) {
  std::string text = out;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const auto at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace pmdc::testing
