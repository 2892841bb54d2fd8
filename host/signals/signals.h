// Ctrl-C, hang-up, termination and every other signal from outside whose
// default ends the process. A handler only records the signal; every wait
// that can block (the console, a data file or printer that is a FIFO, a
// printer command) looks at the record when its call comes back
// interrupted and ends the run through ProgramStop, so that the terminal is
// put back, the window closed and a printer command ended; main then ends
// the process by that same signal. A fault of the program's own (SIGSEGV,
// SIGABRT...) puts the terminal back and ends it at once.
#pragma once

#include <sys/types.h>

#include <csignal>

namespace pmdc {

// 128 plus the signal's number, as shells report a run ended by it.
int interrupted_exit_code(int signal_number);

// Installs the handlers for the life of the object and puts the previous
// ones back afterwards. A signal that was ignored when the program started
// (nohup, a shell's background job) stays ignored, and one that already had
// a handler (a sanitizer's) keeps it.
class SignalCatcher {
 public:
  SignalCatcher();
  ~SignalCatcher();
  SignalCatcher(const SignalCatcher&) = delete;
  SignalCatcher& operator=(const SignalCatcher&) = delete;

  // The process has nothing left to wait for and only ends: from now on a
  // signal does at once what its default would (the terminal put back
  // first), and the handlers are left in place instead of being put back
  // one call each. Only for a catcher whose end is the process's.
  void leave_to_the_end();

 private:
  struct Saved;
  Saved* saved_;
};

// A file-size limit makes a write fail with EFBIG, like a full disk,
// instead of killing the program with SIGXFSZ.
void ignore_file_size_signal();

// The first signal that arrived (0: none). It stays recorded, so however
// the run goes on, its exit code can still say that a signal ended it.
int arrived_signal();

// Throws ProgramStop with the signal's exit code once one has arrived.
void stop_if_signalled();

// The process group of a printer command while it runs: a way out that
// cannot wait (a second signal, a fault) ends it too.
void command_started(pid_t group);
void command_ended();

// Ends the process by the signal that arrived, with its default action (the
// status a shell shows, a core dump where enabled); returns when none did.
void end_by_arrived_signal();

// The signals the handlers catch, for a wait that holds them back until it
// is safely blocked (ppoll).
sigset_t caught_signal_set();

// True once after the program came back from a stop (Ctrl-Z, then fg): what
// was on the terminal must be drawn again.
bool take_resumed();

}  // namespace pmdc
