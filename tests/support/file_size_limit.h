// A file size limit for as long as it lives, with SIGXFSZ ignored, so that
// a write past it fails with EFBIG as on a full disk; both are put back
// however the test leaves the scope.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace pmdc::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    if (::getrlimit(RLIMIT_FSIZE, &old_limit_) != 0) return;
    rlimit small = old_limit_;
    small.rlim_cur = bytes;
    active_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    if (active_) ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool active() const { return active_; }

 private:
  rlimit old_limit_{};
  void (*old_handler_)(int);
  bool active_ = false;
};

}  // namespace pmdc::testing
