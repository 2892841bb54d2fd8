#include "host/screen/terminal_query.h"
#include "host/signals/terminal_rescue.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace pmdc::screen {
namespace {

constexpr std::string_view DA1_START = "\x1b[?";
constexpr std::string_view APC_START = "\x1b_G";
constexpr std::string_view ST = "\x1b\\";
// Longer than any real reply: a stream this long without an end is no reply.
constexpr std::size_t LONGEST_REPLY = 256;

long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

bool starts_with(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix.substr(0, bytes.size());
}

std::size_t da1_length(std::string_view bytes) {
  for (std::size_t i = DA1_START.size(); i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == 'c') return i + 1;
    if ((c < '0' || c > '9') && c != ';') return 0;
  }
  return bytes.size() < LONGEST_REPLY ? std::string_view::npos : 0;
}

std::size_t apc_length(std::string_view bytes) {
  const std::size_t end = bytes.find(ST, APC_START.size());
  if (end != std::string_view::npos) return end + ST.size();
  return bytes.size() < LONGEST_REPLY ? std::string_view::npos : 0;
}

bool lists_attribute_four(std::string_view reply) {
  std::string_view params = reply.substr(DA1_START.size(), reply.size() - DA1_START.size() - 1);
  while (true) {
    const std::size_t semi = params.find(';');
    if (params.substr(0, semi) == "4") return true;
    if (semi == std::string_view::npos) return false;
    params.remove_prefix(semi + 1);
  }
}

// Raw enough to see the reply at once, nothing else changed.
struct QuietInput {
  int fd;
  termios before{};
  bool changed = false;
  explicit QuietInput(int terminal) : fd(terminal) {
    if (tcgetattr(fd, &before) != 0) return;
    termios quiet = before;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    changed = tcsetattr(fd, TCSANOW, &quiet) == 0;
  }
  ~QuietInput() {
    if (changed) tcsetattr(fd, TCSANOW, &before);
  }
  QuietInput(const QuietInput&) = delete;
  QuietInput& operator=(const QuietInput&) = delete;
};

bool write_all(int fd, std::string_view bytes) {
  terminal_rescue::send_held_output();
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string_view terminal_query(bool ask_graphics) {
  constexpr std::string_view BOTH = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
  constexpr std::string_view ATTRIBUTES = "\x1b[c";
  return ask_graphics ? BOTH : ATTRIBUTES;
}

std::size_t reply_length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const bool da1 = starts_with(bytes, DA1_START);
  const bool apc = starts_with(bytes, APC_START);
  if (bytes.size() < DA1_START.size() && (da1 || apc)) return std::string_view::npos;
  if (da1) return da1_length(bytes);
  if (apc) return apc_length(bytes);
  return 0;
}

TerminalReplies parse_replies(std::string_view bytes) {
  TerminalReplies replies;
  while (!bytes.empty()) {
    const std::size_t n = reply_length(bytes);
    if (n == 0 || n == std::string_view::npos) {
      // An unfinished reply at the end is dropped with the rest: it is ours.
      if (n == std::string_view::npos) break;
      replies.other += bytes.front();
      bytes.remove_prefix(1);
      continue;
    }
    const std::string_view reply = bytes.substr(0, n);
    if (reply.front() == '\x1b' && reply[1] == '[') {
      replies.answered = true;
      replies.sixel = replies.sixel || lists_attribute_four(reply);
    } else if (reply.find(";OK\x1b\\") != std::string_view::npos) {
      replies.kitty_graphics = true;
    }
    bytes.remove_prefix(n);
  }
  return replies;
}

TerminalReplies query_terminal(int fd, int budget_ms, bool ask_graphics) {
  QuietInput quiet(fd);
  if (!write_all(fd, terminal_query(ask_graphics))) return {};
  std::string got;
  const long deadline = now_ms() + budget_ms;
  for (long left = budget_ms; left > 0; left = deadline - now_ms()) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    // One byte at a time: whatever follows the attributes reply stays queued.
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) break;
    got += c;
    if (c == 'c' && parse_replies(got).answered) break;
  }
  return parse_replies(got);
}

}  // namespace pmdc::screen
