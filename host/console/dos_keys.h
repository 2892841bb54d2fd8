// DOS keyboard codes: how a key is written as codes, and how codes are read
// back as keys. An extended key is 0, then its second code; that rule lives
// here and nowhere else, for the console, the window and every reader.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pmdc {

enum class NamedKey {
  enter,
  escape,
  backspace,
  tab,
  back_tab,
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
};

// One key: a character (or control) code, or an extended key's second code.
struct DosKey {
  std::uint8_t code = 0;
  bool extended = false;
  bool operator==(const DosKey&) const = default;
};

DosKey dos_key(NamedKey key);

// The key as the keyboard buffer holds it: one code, or 0 and the second code.
std::vector<std::uint8_t> dos_codes(DosKey key);
std::vector<std::uint8_t> dos_codes(NamedKey key);

// Reads keys out of a stream of codes fed one at a time.
class DosKeyReader {
 public:
  // The key the code completes; nullopt after a 0, whose key is the next code.
  std::optional<DosKey> take(std::uint8_t code);
  // True between the 0 of an extended key and its second code.
  bool awaiting_second() const { return awaiting_second_; }

 private:
  bool awaiting_second_ = false;
};

}  // namespace pmdc
