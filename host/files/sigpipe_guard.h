// A reader that went away must cost the write, not the process: SIGPIPE is
// ignored only while a guard lives, so the rest of the program (and any
// command it starts) keeps the usual disposition.
#pragma once

#include <csignal>

namespace pmdc {

class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    active_ = sigaction(SIGPIPE, &ignore, &previous_) == 0;
  }
  ~SigpipeIgnored() {
    if (active_) sigaction(SIGPIPE, &previous_, nullptr);
  }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction previous_ {};
  bool active_ = false;
};

}  // namespace pmdc
