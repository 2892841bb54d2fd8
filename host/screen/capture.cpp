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
// in the high bit, as the planes hold them.
using RowBits = std::array<std::uint8_t, vga::BYTES_PER_LINE>;

// The first byte, in memory order, that is not 0 in a word read from
// memory, and the bits of a byte in such a word.
int first_marked(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::countr_zero(word) / 8;
  } else {
    return std::countl_zero(word) / 8;
  }
}
std::uint64_t byte_lane(int byte) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::uint64_t{0xFF} << (8 * byte);
  } else {
    return std::uint64_t{0xFF} << (8 * (7 - byte));
  }
}

// The index of the pixel at bit shift of a plane word's bytes.
std::uint8_t index_at(vga::PlaneWord w, int shift) {
  const vga::PlaneWord bits = (w >> shift) & 0x01010101u;
  return static_cast<std::uint8_t>((bits * 0x01020408u) >> 24) & 0x0F;
}

// A block's choice, kept as its pixels are counted: the commonest index,
// the lowest of equals (what block_choice picks from the whole count).
class Tally {
 public:
  bool empty() const { return best_count_ == 0; }
  void add(std::uint8_t colour) {
    const int n = ++count_[colour];
    if (n > best_count_ || (n == best_count_ && colour < best_)) {
      best_count_ = n;
      best_ = colour;
    }
  }
  std::uint8_t best() const { return best_; }

 private:
  std::array<int, 16> count_{};
  int best_count_ = 0;
  std::uint8_t best_ = 0;
};

// The planar screen shrunk around a background band by band, as the
// frame's shrink does it, from the pixels unlike the background alone: a
// chart is mostly background, and its planes say in a few operations which
// eight pixels of a row are.
class PlanarShrink {
 public:
  PlanarShrink(const vga::Adapter& adapter, std::uint8_t background, int out_width)
      : adapter_(adapter), background_(background), tallies_(static_cast<std::size_t>(out_width)) {
    const std::vector<Span> columns = shrink_spans(vga::SCREEN_WIDTH, out_width);
    for (std::size_t i = 0; i < columns.size(); ++i)
      for (int x = columns[i].first; x < columns[i].last; ++x)
        block_of_[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(i);
    touched_.reserve(tallies_.size());
  }

  // The band's output pixels into out; returns how many of its pixels are
  // of the background at least (those of its columns with no mark).
  std::size_t shrink(Span rows, std::uint8_t* out) {
    RowBits marked{};
    for (int y = rows.first; y < rows.last; ++y) {
      RowBits bits;
      adapter_.read_row_unlike(y, background_, bits.data());
      count_row(y, bits);
      for (std::size_t b = 0; b < vga::BYTES_PER_LINE; ++b) marked[b] |= bits[b];
    }
    std::fill_n(out, tallies_.size(), background_);
    for (const std::uint16_t block : touched_) {
      out[block] = tallies_[block].best();
      tallies_[block] = Tally();
    }
    touched_.clear();
    return unmarked(marked) * static_cast<std::size_t>(rows.last - rows.first);
  }

 private:
  // Each pixel the row's bits mark is counted in its block; bytes without
  // a mark are passed over eight at a time.
  void count_row(int y, const RowBits& bits) {
    const auto first = vga::planar_offset(0, static_cast<std::uint32_t>(y));
    for (std::size_t k = 0; k < vga::BYTES_PER_LINE; k += sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      std::memcpy(&word, bits.data() + k, sizeof word);
      for (; word != 0; word &= ~byte_lane(first_marked(word))) {
        const std::size_t b = k + static_cast<std::size_t>(first_marked(word));
        count_byte(bits[b], adapter_.plane_word(static_cast<std::uint16_t>(first + b)), 8 * b);
      }
    }
  }

  void count_byte(unsigned marks, vga::PlaneWord w, std::size_t x) {
    for (; marks != 0; marks &= marks - 1) {
      const int shift = std::countr_zero(marks);
      const std::uint16_t block = block_of_[x + 7 - static_cast<std::size_t>(shift)];
      if (tallies_[block].empty()) touched_.push_back(block);
      tallies_[block].add(index_at(w, shift));
    }
  }

  static std::size_t unmarked(const RowBits& marked) {
    std::size_t marks = 0;
    for (std::size_t b = 0; b < vga::BYTES_PER_LINE; b += sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      std::memcpy(&word, marked.data() + b, sizeof word);
      marks += static_cast<std::size_t>(std::popcount(word));
    }
    return vga::SCREEN_WIDTH - marks;
  }

  const vga::Adapter& adapter_;
  std::uint8_t background_;
  std::array<std::uint16_t, vga::SCREEN_WIDTH> block_of_{};  // the output column of each x
  std::vector<Tally> tallies_;                               // the band's, one a block
  std::vector<std::uint16_t> touched_;                       // the blocks counted in the band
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
