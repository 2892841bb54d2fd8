// One picture as the presenters see it: colour indexes and what each index
// shows. Taking it apart from the adapter lets every renderer be a pure
// function of a frame.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/vga/adapter.h"

namespace pmdc::screen {

using vga::SCREEN_HEIGHT;
using vga::SCREEN_WIDTH;

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> index;  // row by row, width * height entries, 0..15
  std::array<vga::Rgb8, 16> palette{};
  vga::Rgb8 border{};  // the overscan colour

  Frame() = default;
  Frame(int w, int h) : width(w), height(h), index(static_cast<std::size_t>(w) * h, 0) {}

  std::uint8_t at(int x, int y) const { return index[static_cast<std::size_t>(y) * width + x]; }
  std::uint8_t& at(int x, int y) { return index[static_cast<std::size_t>(y) * width + x]; }
  vga::Rgb8 color_at(int x, int y) const { return palette[at(x, y) & 15]; }
};

// The source span [first, last) of each of n output positions over size:
// the block of a picture that a shrunk picture's pixel is taken from.
struct Span {
  int first = 0, last = 0;
};
std::vector<Span> shrink_spans(int size, int n);

// What a block shrinks to, from the counts of its indexes other than the
// background (whose own count is 0): the commonest, the lowest of equals;
// the background when the block holds nothing else.
inline std::uint8_t block_choice(const std::array<int, 16>& count, std::uint8_t background) {
  const auto best = std::max_element(count.begin(), count.end());
  return *best > 0 ? static_cast<std::uint8_t>(best - count.begin()) : background;
}

// The colour index that covers most of the frame: the background.
std::uint8_t dominant_index(const Frame& frame);

// The frame shrunk to out_width x out_height. Each output pixel takes the
// most frequent colour of its source block other than the background, so
// one-pixel lines and text survive a large reduction; only a block of pure
// background stays background. Sizes at or above the frame's copy it.
Frame downsample(const Frame& frame, int out_width, int out_height);

// The frame as 0xAARRGGBB pixels (alpha opaque) into rows that start
// pitch pixels apart, as a window's texture holds them: written in place,
// the picture is not copied once more on its way.
void write_argb(const Frame& frame, std::uint32_t* pixels, std::size_t pitch);

}  // namespace pmdc::screen
