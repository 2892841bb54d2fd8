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
  // Everything written reaches the destination (or fails) before this returns.
  virtual void flush() = 0;
  // One line naming the destination and the reason, once a write failed.
  virtual std::optional<std::string> failure() const = 0;
};

// Keeps the stream in memory; for tests.
class MemoryPrinter final : public Printer {
 public:
  void write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void flush() override {}
  std::optional<std::string> failure() const override { return std::nullopt; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pmdc
