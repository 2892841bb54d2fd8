#include "host/screen/capture.h"

namespace pmdc::screen {
namespace {

std::uint8_t scale6(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 63) * 255 + 31) / 63);
}

}  // namespace

Frame capture(const vga::Adapter& adapter) {
  Frame frame(SCREEN_WIDTH, SCREEN_HEIGHT);
  for (int i = 0; i < 16; ++i) frame.palette[i] = adapter.shown_color(i);
  const vga::Rgb6 border = adapter.dac(adapter.overscan());
  frame.border = {scale6(border.r), scale6(border.g), scale6(border.b)};
  adapter.read_indexes(frame.index.data());
  for (std::uint8_t& i : frame.index) i &= 15;
  return frame;
}

}  // namespace pmdc::screen
