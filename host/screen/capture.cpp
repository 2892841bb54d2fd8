#include "host/screen/capture.h"

#include "pc/vga/ports.h"

namespace pmdc::screen {

Frame capture(const vga::Adapter& adapter) {
  Frame frame(SCREEN_WIDTH, SCREEN_HEIGHT);
  for (int i = 0; i < 16; ++i) frame.palette[i] = adapter.shown_color(i);
  frame.border = vga::scale_6_to_8(adapter.dac(adapter.overscan()));
  adapter.read_indexes(frame.index.data());
  // Four planes give four bits a pixel; only the 256-colour mode's bytes
  // hold more than an index of the sixteen.
  if (adapter.mode() == vga::MODE_640X480X256)
    for (std::uint8_t& i : frame.index) i &= 15;
  return frame;
}

}  // namespace pmdc::screen
