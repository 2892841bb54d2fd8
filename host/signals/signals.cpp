#include "host/signals/signals.h"

#include <signal.h>

#include <iterator>

#include "host/program_stop.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc {
namespace {

// A signal handler can reach nothing but globals: these record what arrived.
volatile std::sig_atomic_t first_signal = 0;
volatile std::sig_atomic_t resumed = 0;

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// A second signal before any wait got to the first means the run is stuck
// where nothing looks: it then ends the way the signal normally would, with
// the terminal put back first.
extern "C" void record_signal(int signal_number) {
  if (first_signal != 0) {
    terminal_rescue::restore();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    return;
  }
  first_signal = signal_number;
}

// Ctrl-Z: the shell gets its terminal back as it was; after fg the run's
// modes and screen come back and the picture is drawn again.
extern "C" void stop_and_resume(int signal_number) {
  terminal_rescue::restore();
  ::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(signal_number);  // stops here until SIGCONT
  struct sigaction again {};
  again.sa_handler = stop_and_resume;
  again.sa_flags = SA_RESTART;
  sigemptyset(&again.sa_mask);
  ::sigaction(signal_number, &again, nullptr);
  terminal_rescue::reapply();
  resumed = 1;
}

bool ignored_at_start(int signal_number) {
  struct sigaction current {};
  return ::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

int interrupted_exit_code(int signal_number) {
  return 128 + signal_number;
}

struct SignalCatcher::Saved {
  static constexpr std::size_t COUNT = std::size(ENDING_SIGNALS) + 1;
  int numbers[COUNT] = {};
  struct sigaction handlers[COUNT] = {};
  bool installed[COUNT] = {};
};

SignalCatcher::SignalCatcher() : saved_(new Saved) {
  first_signal = 0;
  resumed = 0;
  for (std::size_t i = 0; i < Saved::COUNT; ++i) {
    const bool is_stop = i == std::size(ENDING_SIGNALS);
    const int number = is_stop ? SIGTSTP : ENDING_SIGNALS[i];
    saved_->numbers[i] = number;
    if (ignored_at_start(number)) continue;
    struct sigaction action {};
    action.sa_handler = is_stop ? stop_and_resume : record_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART for the signals that end the run: a blocked call must come
    // back with EINTR. A stop and continue is no reason to fail a call.
    action.sa_flags = is_stop ? SA_RESTART : 0;
    saved_->installed[i] = ::sigaction(number, &action, &saved_->handlers[i]) == 0;
  }
}

SignalCatcher::~SignalCatcher() {
  for (std::size_t i = 0; i < Saved::COUNT; ++i) {
    if (saved_->installed[i]) ::sigaction(saved_->numbers[i], &saved_->handlers[i], nullptr);
  }
  delete saved_;
}

void ignore_file_size_signal() {
  ::signal(SIGXFSZ, SIG_IGN);
}

int arrived_signal() {
  return first_signal;
}

void stop_if_signalled() {
  if (const int number = first_signal; number != 0)
    throw ProgramStop{interrupted_exit_code(number)};
}

sigset_t caught_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int number : ENDING_SIGNALS) sigaddset(&set, number);
  return set;
}

bool take_resumed() {
  if (resumed == 0) return false;
  resumed = 0;
  return true;
}

}  // namespace pmdc
