// A printer that keeps the stream in memory, for tests, fuzz targets and
// benchmarks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/printer/printer.h"

namespace pmdc {

class MemoryPrinter final : public Printer {
 public:
  void write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void write_document(std::span<const std::uint8_t> document) override {
    write(document);
    // Documents and plain writes share bytes_ with no boundary between them, so this count is the
    // only trace of how many documents came.
    ++documents_;
  }
  void flush() override {}
  void abandon(const std::string& why) override {
    // The first reason wins: abandon("a") and then abandon("b") leaves "Printer (memory) a". Later
    // writes are still stored.
    if (!failure_) failure_ = "Printer (memory) " + why;
  }
  Status status() const override {
    if (failure_) return Failure{*failure_};
    return {};
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  int documents() const { return documents_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::optional<std::string> failure_;
  int documents_ = 0;
};

}  // namespace pmdc
