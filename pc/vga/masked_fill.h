// The planar drawing step of lines and text: a Bit Mask change, then a read
// and a write in place at one offset. Under the registers every chart uses
// (write mode 0, every plane from Set/Reset, replace) and with no port log
// kept, the step is worked out straight on the planes: each byte becomes
// (old & ~c) | (Set/Reset & c), c the Bit Mask within the Map Mask, and the
// latches, the Bit Mask, the index and the change flags are left as the
// single accesses leave them. Otherwise it is those single accesses.
//
// The registers are taken when the fill is made: between its steps only the
// fill itself may program the adapter.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pc/vga/adapter.h"

namespace pmdc::vga {

class MaskedFill {
 public:
  // cpu_byte: what the single accesses write (no part of the direct result).
  MaskedFill(Adapter& adapter, std::uint8_t cpu_byte)
      : vga_(adapter),
        direct_(!adapter.recording_ && adapter.mode_ != MODE_640X480X256 &&
                adapter.gc_.write_mode == 0 && adapter.gc_.function == 0 &&
                adapter.gc_.enable_set_reset == 0xFFFFFFFFu),
        cpu_byte_(cpu_byte),
        planes_(adapter.planes_.get()),
        set_reset_(adapter.gc_.set_reset),
        map_mask_(adapter.seq_.map_mask),
        change_(adapter.gc_.bit_mask & adapter.seq_.map_mask) {}

  // out8(GC_DATA, mask), read(offset), write(offset, cpu_byte).
  [[gnu::always_inline]] void plot(std::uint16_t offset, std::uint8_t mask) {
    if (!direct_ || vga_.gc_.index != GC_BIT_MASK) [[unlikely]] {
      vga_.out8(GC_DATA, mask);
      single_update(offset);
      return;
    }
    take_mask(mask);
    direct_update(offset);
  }
  // out16(GC_INDEX, Bit Mask index and mask), read(offset), write(offset, cpu_byte).
  [[gnu::always_inline]] void plot_indexed(std::uint16_t offset, std::uint8_t mask) {
    if (!direct_) [[unlikely]] {
      vga_.out16(GC_INDEX, index_value(GC_BIT_MASK, mask));
      single_update(offset);
      return;
    }
    vga_.gc_.index = GC_BIT_MASK;
    take_mask(mask);
    direct_update(offset);
  }
  // read(offset), write(offset, cpu_byte) under the Bit Mask in force.
  [[gnu::always_inline]] void update(std::uint16_t offset) {
    if (!direct_) [[unlikely]] {
      single_update(offset);
      return;
    }
    direct_update(offset);
  }
  // out8(GC_DATA, mask) alone.
  void set_mask(std::uint8_t mask) {
    if (!direct_ || vga_.gc_.index != GC_BIT_MASK) {
      vga_.out8(GC_DATA, mask);
      change_ = vga_.gc_.bit_mask & map_mask_;
      return;
    }
    take_mask(mask);
  }
  // Whether the steps are worked out straight on the planes.
  bool direct() const { return direct_; }
  // On a direct fill only: the planes as plot(offset, mask) leaves them,
  // and nothing else; returns the word as it was. After a run of these,
  // finish(mask, old) with the last one's mask and old word sets what the
  // last plot_indexed would have set besides the planes.
  [[gnu::always_inline]] PlaneWord paint(std::uint16_t offset, std::uint8_t mask) {
    PlaneWord& word = planes_[offset];
    const PlaneWord old = word;
    const PlaneWord change = spread_byte(mask) & map_mask_;
    word = (old & ~change) | (set_reset_ & change);
    return old;
  }
  // On a direct fill only: count whole bytes from offset on, wrapping at
  // the planes' end, as paint(offset, 0xFF) leaves each; a screen-wide row
  // is a fill of words, not a read and a write per byte.
  void paint_bytes(std::uint16_t offset, std::uint32_t count) {
    while (count != 0) {
      const std::uint32_t room = PLANE_BYTES - offset;
      const std::uint32_t n = count < room ? count : room;
      PlaneWord* const first = planes_ + offset;
      if (map_mask_ == ALL_PLANES) {
        std::fill_n(first, n, set_reset_);
      } else {
        for (PlaneWord* w = first; w != first + n; ++w)
          *w = (*w & ~map_mask_) | (set_reset_ & map_mask_);
      }
      offset = static_cast<std::uint16_t>(offset + n);
      count -= n;
    }
  }
  void finish(std::uint8_t mask, PlaneWord old) {
    vga_.gc_.index = GC_BIT_MASK;
    take_mask(mask);
    vga_.latches_ = old;
    vga_.memory_changed_ = true;
    vga_.planes_blank_ = false;
  }
  Adapter& adapter() { return vga_; }

 private:
  [[gnu::always_inline]] void take_mask(std::uint8_t mask) {
    const PlaneWord spread = spread_byte(mask);
    vga_.gc_.raw[GC_BIT_MASK] = mask;  // every bit of the Bit Mask is writable
    vga_.gc_.bit_mask = spread;
    change_ = spread & map_mask_;
  }
  [[gnu::always_inline]] void direct_update(std::uint16_t offset) {
    PlaneWord& word = planes_[offset];
    const PlaneWord old = word;
    vga_.latches_ = old;
    word = (old & ~change_) | (set_reset_ & change_);
    vga_.memory_changed_ = true;
    vga_.planes_blank_ = false;
  }
  void single_update(std::uint16_t offset) {
    (void)vga_.read(offset);
    vga_.write(offset, cpu_byte_);
  }

  static constexpr PlaneWord ALL_PLANES = 0xFFFFFFFFu;

  Adapter& vga_;
  const bool direct_;
  const std::uint8_t cpu_byte_;
  PlaneWord* const planes_;
  const PlaneWord set_reset_;
  const PlaneWord map_mask_;
  PlaneWord change_;
};

}  // namespace pmdc::vga
