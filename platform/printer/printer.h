// LST, the printer device. Bytes reach the destination unchanged; a
// destination that fails never ends the run: the rest is dropped and the
// failure is kept for the report after graphics closes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pmdc {

class Printer {
 public:
  virtual ~Printer() = default;
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  void write(std::uint8_t byte) { write(std::span<const std::uint8_t>(&byte, 1)); }
  // A whole document (PDF, PNG) in one go: a file gets all of it or, when
  // the write fails part way, none of it.
  virtual void write_document(std::span<const std::uint8_t> document) = 0;
  // Everything written reaches the destination (or fails) before this returns.
  virtual void flush() = 0;
  // A printout that could not be made: kept as the failure, like a write
  // that failed; why is the rest of the line after the destination's name.
  virtual void abandon(const std::string& why) = 0;
  // One line naming the destination and the reason, once a write failed.
  virtual std::optional<std::string> failure() const = 0;
};

// Keeps the stream in memory; for tests.
class MemoryPrinter final : public Printer {
 public:
  void write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void write_document(std::span<const std::uint8_t> document) override {
    write(document);
    ++documents_;
  }
  void flush() override {}
  void abandon(const std::string& why) override {
    if (!failure_) failure_ = "Printer (memory) " + why;
  }
  std::optional<std::string> failure() const override { return failure_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  int documents() const { return documents_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::optional<std::string> failure_;
  int documents_ = 0;
};

}  // namespace pmdc
