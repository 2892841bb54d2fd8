// LST, the printer device. Bytes reach the destination unchanged; a
// destination that fails never ends the run: the rest is dropped and the
// failure is kept for the report after graphics closes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/result.h"

namespace pmdc {

class Printer {
 public:
  virtual ~Printer() = default;
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  void write(std::uint8_t byte) { write(std::span<const std::uint8_t>(&byte, 1)); }
  // A whole document (PDF, PNG) in one go: a file is replaced by it whole
  // or, when the write fails part way, left as it was.
  virtual void write_document(std::span<const std::uint8_t> document) = 0;
  // Everything written reaches the destination (or fails) before this returns.
  virtual void flush() = 0;
  // A printout that could not be made: kept as the failure, like a write
  // that failed; why is the rest of the line after the destination's name.
  virtual void abandon(const std::string& why) = 0;
  // Once a write failed: a failure, one line naming the destination and
  // the reason.
  virtual Status status() const = 0;
  // Where the printout went and how many bytes, once some went out.
  virtual std::optional<std::string> delivery() const { return std::nullopt; }
  // What a printer command wrote to its standard output and error, when
  // that was collected rather than left to show at once.
  virtual std::string command_output() const { return {}; }
};

}  // namespace pmdc
