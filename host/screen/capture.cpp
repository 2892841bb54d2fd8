#include "host/screen/capture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pc/vga/ports.h"

namespace pmdc::screen {
namespace {

void take_colours(const vga::Adapter& adapter, Frame& frame) {
  for (int i = 0; i < 16; ++i) frame.palette[i] = adapter.shown_color(i);
  frame.border = vga::scale_6_to_8(adapter.dac(adapter.overscan()));
}

// Pixels unlike the background in a row, a bit a pixel with the left one
// in the high bit, as the planes hold them; a word of room past the last.
using RowBits = std::array<std::uint8_t, vga::BYTES_PER_LINE + sizeof(std::uint64_t)>;

// The bits of the eight pixels of a plane word whose index is not that of
// like (the colour's own plane bytes): a plane that differs marks them.
std::uint8_t unlike_bits(vga::PlaneWord w, vga::PlaneWord like) {
  w ^= like;
  w |= w >> 16;
  return static_cast<std::uint8_t>(w | w >> 8);
}

void mark_row(const vga::Adapter& adapter, int y, vga::PlaneWord like, RowBits& bits) {
  // Made in a local first: stores into it cannot alias the planes, whose
  // place is then read once.
  std::array<std::uint8_t, vga::BYTES_PER_LINE> row;
  const auto first = vga::planar_offset(0, static_cast<std::uint32_t>(y));
  for (std::uint32_t b = 0; b < vga::BYTES_PER_LINE; ++b)
    row[b] = unlike_bits(adapter.plane_word(static_cast<std::uint16_t>(first + b)), like);
  std::copy(row.begin(), row.end(), bits.begin());
}

// A block's columns as bits of the two plane bytes from its first: the
// left pixel of the first byte in bit 15. A block too wide for them is
// looked at pixel by pixel.
struct ColumnBlock {
  Span xs;
  std::uint32_t byte = 0;
  std::uint16_t mask = 0;
  bool wide = false;
};

std::vector<ColumnBlock> column_blocks(int out_width) {
  std::vector<ColumnBlock> out;
  for (const Span xs : shrink_spans(vga::SCREEN_WIDTH, out_width)) {
    ColumnBlock block{xs, static_cast<std::uint32_t>(xs.first) / 8};
    const int from = xs.first % 8, to = xs.last - 8 * static_cast<int>(block.byte);
    block.wide = to > 16;
    for (int i = from; i < std::min(to, 16); ++i)
      block.mask |= static_cast<std::uint16_t>(0x8000 >> i);
    out.push_back(block);
  }
  return out;
}

unsigned window(const RowBits& bits, const ColumnBlock& block) {
  return (unsigned{bits[block.byte]} << 8 | bits[block.byte + 1]) & block.mask;
}

bool marked_in(const RowBits& bits, const ColumnBlock& block) {
  if (!block.wide) return window(bits, block) != 0;
  for (int x = block.xs.first; x < block.xs.last; ++x)
    if ((bits[static_cast<std::size_t>(x) >> 3] & (0x80 >> (x & 7))) != 0) return true;
  return false;
}

// The index of the pixel at bit shift of a plane word's bytes.
std::uint8_t index_at(vga::PlaneWord w, int shift) {
  const vga::PlaneWord bits = (w >> shift) & 0x01010101u;
  return static_cast<std::uint8_t>((bits * 0x01020408u) >> 24) & 0x0F;
}

// The planar screen shrunk around a background band by band, as the
// frame's shrink does it: a band of rows marks the pixels unlike the
// background, and only blocks with a mark are counted, from their marked
// pixels alone.
class PlanarShrink {
 public:
  PlanarShrink(const vga::Adapter& adapter, std::uint8_t background, int out_width)
      : adapter_(adapter),
        background_(background),
        like_(vga::plane_lanes(background)),
        columns_(column_blocks(out_width)) {}

  // The band's output pixels into out; returns how many of its pixels are
  // of the background at least (those of its columns with no mark).
  std::size_t shrink(Span rows, std::uint8_t* out) {
    rows_.resize(static_cast<std::size_t>(rows.last - rows.first));
    RowBits marked{};
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      mark_row(adapter_, rows.first + static_cast<int>(r), like_, rows_[r]);
      for (std::size_t b = 0; b < vga::BYTES_PER_LINE; ++b) marked[b] |= rows_[r][b];
    }
    for (const ColumnBlock& block : columns_)
      *out++ = marked_in(marked, block) ? colour(block, rows.first) : background_;
    return unmarked(marked) * rows_.size();
  }

 private:
  static std::size_t unmarked(const RowBits& marked) {
    std::size_t marks = 0;
    for (std::size_t b = 0; b < vga::BYTES_PER_LINE; b += sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      std::memcpy(&word, marked.data() + b, sizeof word);
      marks += static_cast<std::size_t>(std::popcount(word));
    }
    return vga::SCREEN_WIDTH - marks;
  }

  std::uint8_t colour(const ColumnBlock& block, int top) const {
    std::array<int, 16> count{};
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const int y = top + static_cast<int>(r);
      if (block.wide) {
        for (int x = block.xs.first; x < block.xs.last; ++x) {
          const std::uint8_t c = adapter_.pixel(x, y);
          if (c != background_) ++count[c];
        }
        continue;
      }
      unsigned bits = window(rows_[r], block);
      if (bits == 0) continue;
      const auto at = vga::planar_offset(0, static_cast<std::uint32_t>(y)) + block.byte;
      const vga::PlaneWord left = adapter_.plane_word(static_cast<std::uint16_t>(at));
      const vga::PlaneWord right = adapter_.plane_word(static_cast<std::uint16_t>(at + 1));
      for (; bits != 0; bits &= bits - 1) {
        const int shift = std::countr_zero(bits);  // from the right of the two bytes
        ++count[index_at(shift < 8 ? right : left, shift % 8)];
      }
    }
    return block_choice(count, background_);
  }

  const vga::Adapter& adapter_;
  std::uint8_t background_;
  vga::PlaneWord like_;
  std::vector<ColumnBlock> columns_;
  std::vector<RowBits> rows_;  // the band's rows of marks
};

// out as the planar screen shrunk around the given background; returns
// how many pixels are of the background at least.
std::size_t shrink(const vga::Adapter& adapter, std::uint8_t background, Frame& out) {
  PlanarShrink shrinking(adapter, background, out.width);
  std::size_t plain = 0;
  std::uint8_t* row = out.index.data();
  for (const Span rows : shrink_spans(vga::SCREEN_HEIGHT, out.height)) {
    plain += shrinking.shrink(rows, row);
    row += out.width;
  }
  return plain;
}

}  // namespace

Frame capture(const vga::Adapter& adapter) {
  Frame frame(SCREEN_WIDTH, SCREEN_HEIGHT);
  take_colours(adapter, frame);
  adapter.read_indexes(frame.index.data());
  // Four planes give four bits a pixel; only the 256-colour mode's bytes
  // hold more than an index of the sixteen.
  if (adapter.mode() == vga::MODE_640X480X256)
    for (std::uint8_t& i : frame.index) i &= 15;
  return frame;
}

Frame capture_shrunk(const vga::Adapter& adapter, int out_width, int out_height) {
  out_width = std::clamp(out_width, 0, SCREEN_WIDTH);
  out_height = std::clamp(out_height, 0, SCREEN_HEIGHT);
  const bool shrinks =
      out_width > 0 && out_height > 0 && (out_width < SCREEN_WIDTH || out_height < SCREEN_HEIGHT);
  if (adapter.mode() == vga::MODE_640X480X256 || !shrinks)
    return downsample(capture(adapter), out_width, out_height);
  Frame out(out_width, out_height);
  take_colours(adapter, out);
  // The first pixel's colour, seen to hold more than half the screen, is
  // the background; where it is not, the whole frame settles it.
  if (2 * shrink(adapter, adapter.pixel(0, 0), out) > std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT)
    return out;
  return downsample(capture(adapter), out_width, out_height);
}

}  // namespace pmdc::screen
