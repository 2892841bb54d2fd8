// Turns the bytes a terminal sends for a key into DOS key codes: a plain
// character gives its code, an extended key gives 0 and its second code.
// Shared by every console so a key means the same from a terminal, a pipe
// and a test script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pmdc {

inline constexpr std::uint8_t ESCAPE_BYTE = 27;

struct DecodedKey {
  // need_more: the bytes so far begin a longer sequence; call again once more
  // bytes are there, or with more_may_come false when none will come in time.
  enum class Status { complete, need_more };
  Status status = Status::complete;
  std::vector<std::uint8_t> codes;  // one code, or 0 and the second code
  std::size_t consumed = 0;         // bytes of the input used up
};

// bytes must not be empty.
DecodedKey decode_key(std::span<const std::uint8_t> bytes, bool more_may_come);

// Sequences longer than this are not keys: the escape then stands alone.
inline constexpr std::size_t MAX_KEY_SEQUENCE = 16;

}  // namespace pmdc
