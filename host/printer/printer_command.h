// The child process of a "|command" printer: the shell running the command
// in a process group of its own, fed through a pipe.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "common/result.h"

namespace pmdc {

// Failures are the words that follow the command's name in a message.
class PrinterCommand {
 public:
  PrinterCommand() = default;
  ~PrinterCommand();  // a command still running is ended
  PrinterCommand(const PrinterCommand&) = delete;
  PrinterCommand& operator=(const PrinterCommand&) = delete;

  // "sh -c command", the pipe on its standard input; its standard output
  // and error go to output_fd when that is not -1.
  Status start(const std::string& command, int output_fd);
  // All of bytes into the pipe, waiting for room while the command reads.
  Status write(std::span<const std::uint8_t> bytes);
  // The pipe closed, the command waited for: whether the printout arrived.
  Status finish();
  // The command and everything it started ended now, and reaped.
  void end_now();

 private:
  bool reap(int options);
  Status exit_status() const;
  bool others_read();
  void wait_for_room() const;
  void close_probe();

  int fd_ = -1;     // the pipe's write end, non-blocking
  int probe_ = -1;  // a read end of our own, to see what was left unread
  pid_t child_ = 0;
  int status_ = 0;  // how the command ended, once reaped
};

}  // namespace pmdc
