// The screen the chart is drawn on, as the adapter lays it out: 640 x 480
// in 16 colours, four bit planes of 80 bytes a line, and the 256-colour
// mode's linear memory of one byte a pixel.
#pragma once

#include <cstdint>

namespace pmdc::vga {

inline constexpr int SCREEN_WIDTH = 640;
inline constexpr int SCREEN_HEIGHT = 480;
inline constexpr int MAX_X = SCREEN_WIDTH - 1;
inline constexpr int MAX_Y = SCREEN_HEIGHT - 1;
inline constexpr int PIXELS_PER_BYTE = 8;                              // planar modes
inline constexpr int BYTES_PER_LINE = SCREEN_WIDTH / PIXELS_PER_BYTE;  // 80
inline constexpr int BYTES_PER_LINE_256 = SCREEN_WIDTH;                // one byte a pixel
inline constexpr int PLANE_COUNT = 4;
inline constexpr int COLOUR_COUNT = 16;

inline constexpr std::uint32_t PLANE_BYTES = 65536;
inline constexpr std::uint32_t BANK_COUNT = 8;
inline constexpr std::uint32_t LINEAR_BYTES = BANK_COUNT * 65536;  // banks 0..7

constexpr bool on_screen(int x, int y) {
  return x >= 0 && y >= 0 && x < SCREEN_WIDTH && y < SCREEN_HEIGHT;
}

// Offset within a plane of the byte holding pixel (x, y); bit 7 is the leftmost.
constexpr std::uint32_t planar_offset(std::uint32_t x, std::uint32_t y) {
  return y * BYTES_PER_LINE + (x >> 3);
}

}  // namespace pmdc::vga
