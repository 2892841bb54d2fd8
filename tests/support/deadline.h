// Runs a piece of the program on a second thread and gives it a bounded
// time: a loop that never ends cannot be stopped from outside, so on
// time-out the test binary reports the case and ends at once with a failure.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace pmdc::testing {

// Far above what any of these cases takes even under the sanitizers
// (milliseconds), far below CTest's own time-out.
inline constexpr std::chrono::seconds kDeadline{20};

// Calls body; returns the exception it threw, if any, so that the caller can
// look at a ProgramStop.
inline std::exception_ptr finishes_within_deadline(const std::string& what,
                                                   const std::function<void()>& body) {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  std::exception_ptr thrown;
  std::thread worker([&] {
    try {
      body();
    } catch (...) {
      thrown = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
    done_signal.notify_one();
  });
  std::unique_lock<std::mutex> lock(mutex);
  if (!done_signal.wait_for(lock, kDeadline, [&] { return done; })) {
    std::fprintf(stderr, "HANG: %s did not finish within %lld s\n", what.c_str(),
                 static_cast<long long>(kDeadline.count()));
    std::fflush(stderr);
    std::_Exit(3);
  }
  lock.unlock();
  worker.join();
  return thrown;
}

}  // namespace pmdc::testing
