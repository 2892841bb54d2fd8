// DAC: 256 entries of three 6-bit values. Writing the index at 3C8h starts
// at red; every third data byte moves to the next entry, wrapping after 255.
#pragma once

#include <array>
#include <cstdint>

namespace pmdc::vga {

struct Rgb6 {
  std::uint8_t r = 0, g = 0, b = 0;  // 0..63
};
struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;  // 0..255
};

// A 6-bit DAC level on an 8-bit scale, v*255/63 rounded: 0 stays 0, 63 is 255.
constexpr std::uint8_t scale_6_to_8(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 0x3F) * 255 + 31) / 63);
}

// An entry as it shows on an 8-bit screen.
constexpr Rgb8 scale_6_to_8(Rgb6 c) {
  return Rgb8{scale_6_to_8(c.r), scale_6_to_8(c.g), scale_6_to_8(c.b)};
}

struct Dac {
  std::array<Rgb6, 256> entries{};
  std::uint8_t write_index = 0;
  std::uint8_t write_component = 0;
  std::uint8_t read_index = 0;
  std::uint8_t read_component = 0;

  void set_write_index(std::uint8_t i) { write_index = i, write_component = 0; }
  void set_read_index(std::uint8_t i) { read_index = i, read_component = 0; }
  void write_data(std::uint8_t value);
  std::uint8_t read_data();
};

}  // namespace pmdc::vga
