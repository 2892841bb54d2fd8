#include "host/screen/frame.h"

#include <algorithm>

namespace pmdc::screen {

std::uint8_t dominant_index(const Frame& frame) {
  std::array<std::size_t, 16> count{};
  for (std::uint8_t i : frame.index) ++count[i & 15];
  return static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

Frame downsample(const Frame& frame, int out_width, int out_height) {
  out_width = std::clamp(out_width, 0, frame.width);
  out_height = std::clamp(out_height, 0, frame.height);
  Frame out(out_width, out_height);
  out.palette = frame.palette;
  out.border = frame.border;
  if (out_width == frame.width && out_height == frame.height) {
    out.index = frame.index;
    return out;
  }
  const std::uint8_t background = dominant_index(frame);
  for (int oy = 0; oy < out_height; ++oy) {
    const int y0 = oy * frame.height / out_height;
    const int y1 = std::max(y0 + 1, (oy + 1) * frame.height / out_height);
    for (int ox = 0; ox < out_width; ++ox) {
      const int x0 = ox * frame.width / out_width;
      const int x1 = std::max(x0 + 1, (ox + 1) * frame.width / out_width);
      std::array<int, 16> count{};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++count[frame.at(x, y) & 15];
      count[background] = 0;
      const auto best = std::max_element(count.begin(), count.end());
      out.at(ox, oy) = *best > 0 ? static_cast<std::uint8_t>(best - count.begin()) : background;
    }
  }
  return out;
}

void write_argb(const Frame& frame, std::uint32_t* pixels, std::size_t pitch) {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const vga::Rgb8 c = frame.palette[i];
    argb[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  const auto width = static_cast<std::size_t>(frame.width);
  const std::uint8_t* index = frame.index.data();
  for (int y = 0; y < frame.height; ++y, index += width, pixels += pitch) {
    for (std::size_t x = 0; x < width; ++x) pixels[x] = argb[index[x] & 15];
  }
}

}  // namespace pmdc::screen
