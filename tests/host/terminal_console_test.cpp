#include "host/console/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "host/program_stop.h"
#include "host/signals/terminal_rescue.h"
#include "tests/support/expect_stops.h"
#include "tests/support/thread_state.h"

namespace pmdc {
namespace {

// A file holding the given bytes, opened for reading: stands for a pipe
// whose writer has finished.
int input_from(const std::string& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  const int fd = ::dup(fileno(file));
  std::fclose(file);
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

// Everything written to a pipe so far.
std::string drain(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) break;
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return text;
}

struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
};

TEST(TerminalConsoleOnPipes, screen_control_writes_nothing_so_transcripts_stay_plain) {
  Pipe out;
  const int in = input_from("");
  {
    TerminalConsole console(in, out.write_end, false);
    EXPECT_FALSE(console.is_terminal());
    console.clear_screen();
    console.goto_xy(45, 4);
    console.text_color(14, 1);
    console.write("Input motor ");
    console.write_line(std::string(1, BELL) + "x");
  }
  EXPECT_EQ(drain(out.read_end), "Input motor \ax\n");
  ::close(in);
}

TEST(TerminalConsoleOnPipes, lines_end_at_line_feed_and_input_end_is_reported) {
  Pipe out;
  const int in = input_from("12\r\n\n  5 \nlast");
  TerminalConsole console(in, out.write_end, false);
  EXPECT_EQ(console.read_line(), "12");
  EXPECT_EQ(console.read_line(), "");
  EXPECT_EQ(console.read_line(), "  5 ");
  EXPECT_EQ(console.read_line(), "last");
  EXPECT_EQ(console.read_line(), std::nullopt);
  EXPECT_EQ(console.read_key(-1).kind, KeyRead::Kind::end);
  ::close(in);
}

TEST(TerminalConsoleOnPipes, keys_follow_lines_and_sequences_decode) {
  Pipe out;
  const int in = input_from("2\n\x1b[Bs\x1b");
  TerminalConsole console(in, out.write_end, false);
  EXPECT_EQ(console.read_line(), "2");
  const KeyRead first = console.read_key(-1);
  EXPECT_EQ(first.kind, KeyRead::Kind::key);
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(console.read_key(-1).code, 80);
  EXPECT_EQ(console.read_key(-1).code, 's');
  EXPECT_EQ(console.read_key(-1).code, 27);  // a lone escape at the very end
  EXPECT_EQ(console.read_key(-1).kind, KeyRead::Kind::end);
  ::close(in);
}

TEST(TerminalConsoleOnPipes, poll_with_no_key_waiting_times_out) {
  Pipe in, out;
  TerminalConsole console(in.read_end, out.write_end, false);
  EXPECT_EQ(console.read_key(0).kind, KeyRead::Kind::timeout);
  ASSERT_EQ(::write(in.write_end, "p", 1), 1);
  EXPECT_EQ(console.read_key(0).code, 'p');
  ::close(in.write_end);
  in.write_end = -1;
  EXPECT_EQ(console.read_key(0).kind, KeyRead::Kind::end);
}

// Waiting on the keyboard and a window's descriptor together: either one
// being ready ends the wait, and an input that has ended is never ready
// again (a wait that always returned would spin while the window is open).
TEST(TerminalConsoleOnPipes, a_wait_with_another_source_ends_when_either_is_ready) {
  Pipe in, out, other;
  TerminalConsole console(in.read_end, out.write_end, false);
  EXPECT_FALSE(console.wait_for_key_or(other.read_end, 0));
  ASSERT_EQ(::write(other.write_end, "w", 1), 1);
  EXPECT_TRUE(console.wait_for_key_or(other.read_end, 0));
  char taken = 0;
  ASSERT_EQ(::read(other.read_end, &taken, 1), 1);
  ASSERT_EQ(::write(in.write_end, "p", 1), 1);
  EXPECT_TRUE(console.wait_for_key_or(other.read_end, 0));
  EXPECT_EQ(console.read_key(0).code, 'p');  // the wait read nothing
  ::close(in.write_end);
  in.write_end = -1;
  EXPECT_EQ(console.read_key(0).kind, KeyRead::Kind::end);
  EXPECT_FALSE(console.wait_for_key_or(other.read_end, 0));
}

TEST(TerminalConsoleOnPipes, overlong_lines_are_cut_and_endless_ones_end_the_input) {
  Pipe out;
  const std::string long_line(TerminalConsole::MAX_LINE + 100, '7');
  const int in =
      input_from(long_line + "\nnext\n" + std::string(TerminalConsole::MAX_LINE_SCAN + 10, '\0'));
  TerminalConsole console(in, out.write_end, false);
  EXPECT_EQ(console.read_line(), long_line.substr(0, TerminalConsole::MAX_LINE));
  EXPECT_EQ(console.read_line(), "next");
  EXPECT_EQ(console.read_line(), std::nullopt);
  ::close(in);
}

// The console's text goes out in one write at the next wait, read or other
// writer, never later than what those write: held in parts that fill the
// holding and overflow it, it reads back whole and in order.
TEST(TerminalConsoleOnPipes, text_is_held_until_a_wait_or_another_writer_and_keeps_its_order) {
  Pipe in, out;
  TerminalConsole console(in.read_end, out.write_end, false);
  console.write("Input ");
  console.write_line("motor");
  EXPECT_EQ(drain(out.read_end), "");
  EXPECT_EQ(console.read_key(0).kind, KeyRead::Kind::timeout);
  EXPECT_EQ(drain(out.read_end), "Input motor\n");
  // Another writer to the same place sends the held text first.
  console.write("first ");
  terminal_rescue::send_held_output();
  ASSERT_EQ(::write(out.write_end, "second", 6), 6);
  EXPECT_EQ(drain(out.read_end), "first second");
  const std::size_t held = TerminalConsole::HELD_BYTES;
  const std::string parts[] = {std::string(held - 10, 'a'), std::string(20, 'b'),
                               std::string(held + 1, 'c'), "d", std::string(held, 'e')};
  std::string expected;
  for (const std::string& part : parts) {
    console.write(part);
    expected += part;
  }
  EXPECT_EQ(console.output_error(), 0);
  EXPECT_EQ(drain(out.read_end), expected);
}

// A run that ends where no wait comes (a fault, a second signal, a library's
// exit) still writes the text held before it, once.
TEST(TerminalConsoleOnPipes, text_held_when_the_process_ends_abruptly_is_written_once) {
  const struct {
    const char* how;
    void (*end)();
  } cases[] = {{"fault", [] { std::raise(SIGTRAP); }},
               {"second termination signal",
                [] {
                  std::raise(SIGTERM);
                  std::raise(SIGTERM);
                }},
               {"exit from a library", [] { std::exit(3); }}};
  for (const auto& c : cases) {
    Pipe in, out;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};  // a fault's default dumps core
      ::setrlimit(RLIMIT_CORE, &no_core);
      TerminalConsole console(in.read_end, out.write_end, true);
      console.write_line("Stall: 6 A");
      c.end();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.how;
    EXPECT_EQ(drain(out.read_end), "Stall: 6 A\n") << c.how;
  }
}

// Once the run is over the handlers may stay in place rather than be put
// back one by one: a signal then still ends, stops or faults the process
// as its default does, exactly as after they are put back.
TEST(TerminalConsoleOnPipes, signals_after_the_run_act_as_their_defaults_either_way) {
  const struct {
    int signal_number;
    bool stops;
  } cases[] = {{SIGTERM, false}, {SIGRTMIN + 1, false}, {SIGTRAP, false}, {SIGTSTP, true}};
  for (const auto& c : cases) {
    for (const bool left : {false, true}) {
      Pipe in, out;
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        const rlimit no_core{0, 0};  // a fault's default dumps core
        ::setrlimit(RLIMIT_CORE, &no_core);
        // A group of its own, whose parent is outside it: a stop signal is
        // dropped in a group with no such parent (the test's may be one).
        ::setpgid(0, 0);
        {
          TerminalConsole console(in.read_end, out.write_end, true);
          if (left) console.leave_signals_to_the_end();
        }
        std::raise(c.signal_number);
        ::_exit(7);
      }
      const std::string what = std::to_string(c.signal_number) + (left ? " left" : " put back");
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
      if (c.stops) {
        ASSERT_TRUE(WIFSTOPPED(status)) << what;
        ::kill(child, SIGCONT);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << what;
      } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << what;
      }
    }
  }
}

// A pseudo-terminal: the console runs on the slave side, the test types and
// reads on the master side.
struct Pty {
  int master = -1, slave = -1;
  Pty() { EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  void type(const std::string& bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  bool canonical() const {
    termios mode{};
    ::tcgetattr(slave, &mode);
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
  }
};

TEST(TerminalConsoleOnTerminal, screen_control_uses_ansi_sequences) {
  Pty pty;
  ::setenv("TERM", "xterm", 1);
  {
    TerminalConsole console(pty.slave, pty.slave, false);
    EXPECT_TRUE(console.is_terminal());
    console.clear_screen();
    console.goto_xy(45, 4);
    console.text_color(14, 1);  // yellow on blue
  }
  // The closing reset puts the colours back.
  EXPECT_EQ(drain(pty.master), "\x1b[2J\x1b[H\x1b[4;45H\x1b[0;93;44m\x1b[0m");
}

// Raw only while a key is awaited: once it is read, the terminal is as it
// was, so nothing that ends the run afterwards can leave it raw.
TEST(TerminalConsoleOnTerminal, a_dumb_terminal_gets_no_colour_sequences) {
  Pty pty;
  ::setenv("TERM", "dumb", 1);
  {
    TerminalConsole console(pty.slave, pty.slave, false);
    console.clear_screen();
    console.text_color(14, 1);
    console.write("x");
  }
  EXPECT_EQ(drain(pty.master), "\x1b[2J\x1b[Hx");
}

// A stand-in for the terminal query's rule: "ESC [ ? ... c" is an answer.
std::size_t answer_length(std::string_view bytes) {
  const std::string_view start = "\x1b[?";
  if (bytes.size() < start.size())
    return start.substr(0, bytes.size()) == bytes ? std::string_view::npos : 0;
  if (bytes.substr(0, start.size()) != start) return 0;
  const std::size_t end = bytes.find('c');
  return end == std::string_view::npos ? std::string_view::npos : end + 1;
}

TEST(TerminalConsoleOnTerminal, a_late_answer_of_the_terminal_is_never_a_key) {
  Pty pty;
  TerminalConsole console(pty.slave, pty.slave, false);
  console.drop_replies_by(answer_length);
  EXPECT_EQ(console.read_key(0).kind, KeyRead::Kind::timeout);
  pty.type("\x1b[?62;4cp");
  EXPECT_EQ(console.read_key(-1).code, 'p');
  // In two pieces, and alone: still dropped, and the wait goes on.
  pty.type("\x1b[?6");
  EXPECT_EQ(console.read_key(0).kind, KeyRead::Kind::timeout);
  pty.type("2c");
  EXPECT_EQ(console.read_key(0).kind, KeyRead::Kind::timeout);
  pty.type("s");
  EXPECT_EQ(console.read_key(-1).code, 's');
}

TEST(TerminalConsoleOnTerminal, keys_are_read_raw_and_the_terminal_is_restored_once_read) {
  Pty pty;
  ASSERT_TRUE(pty.canonical());
  {
    TerminalConsole console(pty.slave, pty.slave, false);
    EXPECT_EQ(console.read_key(0).kind, KeyRead::Kind::timeout);
    EXPECT_FALSE(pty.canonical());
    pty.type("\x1b[3~");
    EXPECT_EQ(console.read_key(-1).code, 0);
    EXPECT_TRUE(pty.canonical());
    EXPECT_EQ(console.read_key(-1).code, 83);
    // A line read goes back to the terminal's own editing.
    pty.type("12\n");
    EXPECT_EQ(console.read_line(), "12");
    EXPECT_TRUE(pty.canonical());
    EXPECT_EQ(console.read_key(0).kind, KeyRead::Kind::timeout);
    EXPECT_FALSE(pty.canonical());
    pty.type("p");
    EXPECT_EQ(console.read_key(-1).code, 'p');
    EXPECT_TRUE(pty.canonical());
  }
  EXPECT_TRUE(pty.canonical());
}

// Expected before the wait shows, a key typed at once is neither echoed
// nor held for a line end; reading it puts the terminal back. Whatever the
// terminal echoed would come before a mark written after the key is read.
TEST(TerminalConsoleOnTerminal, a_key_expected_is_taken_at_once_and_never_echoed) {
  Pty pty;
  TerminalConsole console(pty.slave, pty.slave, false);
  console.expect_key();
  EXPECT_FALSE(pty.canonical());
  pty.type("q");
  EXPECT_EQ(console.read_key(-1).code, 'q');
  EXPECT_TRUE(pty.canonical());
  ASSERT_EQ(::write(pty.slave, "|", 1), 1);
  std::string shown;
  char c = 0;
  while (shown.find('|') == std::string::npos && ::read(pty.master, &c, 1) == 1) shown += c;
  EXPECT_EQ(shown, "|");
}

// Raw while waiting as while reading: a single key ends the wait without a
// line end, and the terminal is as it was afterwards.
TEST(TerminalConsoleOnTerminal, one_key_ends_a_wait_with_another_source) {
  Pty pty;
  Pipe window;
  TerminalConsole console(pty.slave, pty.slave, false);
  EXPECT_FALSE(console.wait_for_key_or(window.read_end, 0));
  pty.type("p");
  EXPECT_TRUE(console.wait_for_key_or(window.read_end, 0));
  EXPECT_TRUE(pty.canonical());
  EXPECT_EQ(console.read_key(0).code, 'p');
}

TEST(TerminalConsoleOnTerminal, ctrl_c_stops_the_run_and_restores_the_terminal) {
  Pty pty;
  TerminalConsole console(pty.slave, pty.slave, true);
  EXPECT_EQ(console.read_key(0).kind, KeyRead::Kind::timeout);
  EXPECT_FALSE(pty.canonical());
  std::raise(SIGINT);
  EXPECT_STOPS(console.read_key(-1), 128 + SIGINT, "(the console writes to the terminal)");
  EXPECT_TRUE(pty.canonical());
}

// The code a blocked wait ends with when Ctrl-C lands once it has blocked,
// the case a flag checked only before the wait would miss.
int code_of_ctrl_c_during(const std::function<void(TerminalConsole&)>& wait) {
  Pty pty;
  TerminalConsole console(pty.slave, pty.slave, true);
  const pthread_t waiting = ::pthread_self();
  const pid_t waiting_id = testing::current_thread_id();
  bool blocked = false;
  std::thread interrupter([&] {
    blocked = testing::wait_until_sleeping(waiting_id);
    ::pthread_kill(waiting, SIGINT);
  });
  int code = 0;
  try {
    wait(console);
  } catch (const ProgramStop& stop) {
    code = stop.code;
  }
  interrupter.join();
  EXPECT_TRUE(blocked) << "the wait never blocked";
  EXPECT_TRUE(pty.canonical());
  return code;
}

TEST(TerminalConsoleOnTerminal, ctrl_c_ends_a_blocked_wait_for_a_key) {
  EXPECT_EQ(code_of_ctrl_c_during([](TerminalConsole& console) { console.read_key(-1); }),
            128 + SIGINT);
  Pipe window;
  EXPECT_EQ(code_of_ctrl_c_during(
                [&](TerminalConsole& console) { console.wait_for_key_or(window.read_end, -1); }),
            128 + SIGINT);
}

}  // namespace
}  // namespace pmdc
