#include "tests/support/thread_state.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace pmdc::testing {

namespace {

// The state letter of /proc/self/task/ID/stat, after the command's name.
char state_of(pid_t thread_id) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread_id) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? '?' : stat[name_end + 2];
}

}  // namespace

pid_t current_thread_id() {
  return ::gettid();
}

bool wait_until_sleeping(pid_t thread_id) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < bound) {
    if (state_of(thread_id) == 'S') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace pmdc::testing
