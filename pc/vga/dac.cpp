// The DAC's data port: three components an entry, the index moving on.
#include "pc/vga/dac.h"

namespace pmdc::vga {

void Dac::write_data(std::uint8_t value) {
  Rgb6& e = entries[write_index];
  const std::uint8_t v = value & 0x3F;
  (write_component == 0 ? e.r : write_component == 1 ? e.g : e.b) = v;
  if (++write_component == 3) {
    write_component = 0;
    ++write_index;  // wraps after 255
  }
}

std::uint8_t Dac::read_data() {
  const Rgb6& e = entries[read_index];
  const std::uint8_t v = read_component == 0 ? e.r : read_component == 1 ? e.g : e.b;
  if (++read_component == 3) {
    read_component = 0;
    ++read_index;
  }
  return v;
}

}  // namespace pmdc::vga
