#include "host/signals/signals.h"

#include <signal.h>

#include <algorithm>
#include <iterator>

#include "host/program_stop.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc {
namespace {

// A signal handler can reach nothing but globals: these record what arrived.
volatile std::sig_atomic_t first_signal = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t command_group = 0;
// Set once nothing waits any more: an ending signal acts as its default.
volatile std::sig_atomic_t only_ending = 0;

// Every signal sent from outside whose default ends the process: the run
// ends through its waits as for Ctrl-C, then by the signal itself.
constexpr int ENDING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                                  SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
// The program's own faults: there is no going on, only the terminal to put
// back before the signal does what it always does.
constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

bool is_ending(int signal_number) {
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) return true;
  for (const int n : ENDING_SIGNALS) {
    if (n == signal_number) return true;
  }
  return false;
}

// Puts the terminal back and lets the signal end the process as it would
// have without us; a core dump, where enabled, still comes.
void end_by(int signal_number) {
  if (signal_number != SIGTSTP) terminal_rescue::send_held_output();
  terminal_rescue::restore();
  // A stop leaves the command alone: it goes on after fg with the run.
  if (const pid_t group = command_group; group > 0 && signal_number != SIGTSTP) {
    ::kill(-group, SIGTERM);
    ::kill(-group, SIGCONT);
  }
  ::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(signal_number);
}

// A second signal before any wait got to the first means the run is stuck
// where nothing looks: it then ends the way the signal normally would, with
// the terminal put back first.
extern "C" void record_signal(int signal_number) {
  if (first_signal != 0 || only_ending != 0) {
    end_by(signal_number);
    return;
  }
  first_signal = signal_number;
}

// A fault that returns here runs again and meets the default action; one
// sent by kill is raised again.
extern "C" void fault(int signal_number) {
  end_by(signal_number);
}

// Ctrl-Z: the shell gets its terminal back as it was; after fg the run's
// modes and screen come back and the picture is drawn again.
extern "C" void stop_and_resume(int signal_number) {
  end_by(signal_number);  // stops here until SIGCONT
  struct sigaction again {};
  again.sa_handler = stop_and_resume;
  again.sa_flags = SA_RESTART;
  sigemptyset(&again.sa_mask);
  ::sigaction(signal_number, &again, nullptr);
  terminal_rescue::reapply();
  resumed = 1;
}

// Only a signal left at its default is ours to take: one ignored when the
// program started (nohup, a shell's background job) stays ignored, and one
// a library or a sanitizer handles stays its.
bool at_default(const struct sigaction& action) {
  return action.sa_handler == SIG_DFL && (action.sa_flags & SA_SIGINFO) == 0;
}

bool is_caught(int number) {
  const bool is_fault = std::find(std::begin(FAULT_SIGNALS), std::end(FAULT_SIGNALS), number) !=
                        std::end(FAULT_SIGNALS);
  return number == SIGTSTP || is_fault || is_ending(number);
}

}  // namespace

int interrupted_exit_code(int signal_number) {
  return 128 + signal_number;
}

// Only a default is ever replaced, so only which ones were is kept: the
// dispositions themselves (10 KB of them) would be written at every start.
struct SignalCatcher::Saved {
  bool installed[NSIG] = {};
  bool left_to_the_end = false;
};

// Each handler goes in with one call that also returns the one before it,
// which is put back where it was not the default; half the calls of asking
// first, paid at every start. Signals are held back meanwhile, so none
// meets our handler where the one before should have had it: one that was
// ignored and came in between is dropped when SIG_IGN is put back.
SignalCatcher::SignalCatcher() : saved_(new Saved) {
  first_signal = 0;
  resumed = 0;
  only_ending = 0;
  sigset_t all, before;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &before);
  for (int number = 1; number < NSIG; ++number) {
    if (!is_caught(number)) continue;
    const bool is_stop = number == SIGTSTP, is_ending_one = is_ending(number);
    struct sigaction action {};
    action.sa_handler = is_stop ? stop_and_resume : is_ending_one ? record_signal : fault;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART for the signals that end the run: a blocked call must come
    // back with EINTR. A stop and continue is no reason to fail a call.
    action.sa_flags = is_stop ? SA_RESTART : 0;
    struct sigaction previous {};
    if (::sigaction(number, &action, &previous) != 0) continue;
    saved_->installed[number] = at_default(previous);
    if (!saved_->installed[number]) ::sigaction(number, &previous, nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Every handler was put in over the default, so each one left in place
// now ends, stops or faults the process as the default would have.
void SignalCatcher::leave_to_the_end() {
  only_ending = 1;
  saved_->left_to_the_end = true;
}

SignalCatcher::~SignalCatcher() {
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  for (int number = 1; number < NSIG && !saved_->left_to_the_end; ++number) {
    if (saved_->installed[number]) ::sigaction(number, &by_default, nullptr);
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
  for (int number = 1; number < NSIG; ++number) {
    if (is_ending(number)) sigaddset(&set, number);
  }
  return set;
}

bool take_resumed() {
  if (resumed == 0) return false;
  resumed = 0;
  return true;
}

void command_started(pid_t group) {
  command_group = group;
}

void command_ended() {
  command_group = 0;
}

void end_by_arrived_signal() {
  if (const int number = first_signal; number != 0) end_by(number);
}

}  // namespace pmdc
