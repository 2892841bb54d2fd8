#include "host/signals/terminal_rescue.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace pmdc::terminal_rescue {
namespace {

// Written by the console and the preview, read by handlers: globals of
// plain types, each set before the flag that says it is valid.
termios normal_modes{};
termios run_modes{};
volatile std::sig_atomic_t modes_fd = -1;
volatile std::sig_atomic_t screen_fd = -1;
volatile std::sig_atomic_t at_exit_installed = 0;
// The owner is set before the writer and cleared after it: a handler that
// sees a writer sees its owner.
std::atomic<HeldOutputWriter> held_writer{nullptr};
std::atomic<void*> held_owner{nullptr};

constexpr char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr char LEAVE_SCREEN[] = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";

void send(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

extern "C" void restore_at_exit() {
  send_held_output();
  restore();
}

// A library that ends the process with exit() (Xlib when its connection
// is lost) must not leave the terminal as the run had it.
void install_at_exit() {
  if (at_exit_installed != 0) return;
  at_exit_installed = 1;
  std::atexit(restore_at_exit);
}

}  // namespace

void modes_changed(int fd, const termios& normal, const termios& current) {
  install_at_exit();
  modes_fd = -1;
  normal_modes = normal;
  run_modes = current;
  modes_fd = fd;
}

void modes_restored() {
  modes_fd = -1;
}

void screen_entered(int fd) {
  install_at_exit();
  screen_fd = fd;
}

void screen_left() {
  screen_fd = -1;
}

void output_held_by(HeldOutputWriter writer, void* owner) {
  install_at_exit();
  held_owner = owner;
  held_writer = writer;
}

void output_not_held_by(void* owner) {
  if (held_owner != owner) return;
  held_writer = nullptr;
  held_owner = nullptr;
}

void send_held_output() {
  if (const HeldOutputWriter writer = held_writer) writer(held_owner);
}

const char* enter_sequence() {
  return ENTER_SCREEN;
}

const char* leave_sequence() {
  return LEAVE_SCREEN;
}

// The shell may already have taken the terminal back (Ctrl-Z stops the
// whole job): with SIGTTOU held, setting the modes still works instead of
// stopping the program a second time, at a point no handler sees.
class TtouHeld {
 public:
  TtouHeld() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &before_);
  }
  ~TtouHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  TtouHeld(const TtouHeld&) = delete;
  TtouHeld& operator=(const TtouHeld&) = delete;

 private:
  sigset_t before_{};
};

void restore() {
  // Nothing to put back (every normal end, by then): no signal mask to change.
  if (screen_fd < 0 && modes_fd < 0) return;
  const TtouHeld held;
  if (const int fd = screen_fd; fd >= 0) send(fd, LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
  if (const int fd = modes_fd; fd >= 0) ::tcsetattr(fd, TCSANOW, &normal_modes);
}

void reapply() {
  const TtouHeld held;
  if (const int fd = modes_fd; fd >= 0) ::tcsetattr(fd, TCSANOW, &run_modes);
  if (const int fd = screen_fd; fd >= 0) send(fd, ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
}

}  // namespace pmdc::terminal_rescue
