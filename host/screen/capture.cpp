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

// The index of the pixel at bit shift of a plane word's bytes.
std::uint8_t index_at(vga::PlaneWord w, int shift) {
  const vga::PlaneWord bits = (w >> shift) & 0x01010101u;
  return static_cast<std::uint8_t>((bits * 0x01020408u) >> 24) & 0x0F;
}

// A bit a pixel, set where any of the word's planes has it set.
unsigned any_plane(vga::PlaneWord w) {
  w |= w >> 16;
  return (w | w >> 8) & 0xFFu;
}

// The bits set in each byte: a table, as the baseline instruction set has
// no population count and the library's stand-in is a call.
constexpr std::array<std::uint8_t, 256> BITS_SET = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned b = 1; b < 256; ++b) table[b] = static_cast<std::uint8_t>(table[b / 2] + (b & 1));
  return table;
}();

// Four plane words, a 16-byte vector: a band's rows are folded together
// a cache line (four vectors) at a time.
using Words4 = vga::PlaneWord __attribute__((vector_size(16)));
constexpr std::size_t WORDS_PER_LINE = vga::BYTES_PER_LINE;
constexpr std::size_t WORDS_PER_FOLD = 16;  // a cache line of them

Words4 load4(const vga::PlaneWord* p) {
  Words4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// differs[b] as the bits of byte column b that differ from like in any of
// the rows from first, rows of them.
void fold_band(const vga::PlaneWord* first, int rows, vga::PlaneWord like,
               vga::PlaneWord* differs) {
  const Words4 like4 = Words4{} + like;
  for (std::size_t b = 0; b < WORDS_PER_LINE; b += WORDS_PER_FOLD) {
    Words4 a{}, c{}, d{}, e{};
    const vga::PlaneWord* word = first + b;
    for (int y = 0; y < rows; ++y, word += WORDS_PER_LINE) {
      a |= load4(word) ^ like4;
      c |= load4(word + 4) ^ like4;
      d |= load4(word + 8) ^ like4;
      e |= load4(word + 12) ^ like4;
    }
    std::memcpy(differs + b, &a, sizeof a);
    std::memcpy(differs + b + 4, &c, sizeof c);
    std::memcpy(differs + b + 8, &d, sizeof d);
    std::memcpy(differs + b + 12, &e, sizeof e);
  }
}

// Eight halves of plane words, so that a word's two halves can be swapped
// and each half's bytes shifted in one step each.
using Halves8 = std::uint16_t __attribute__((vector_size(16)));

// A pixel unlike the background in any of its word's planes, marked in
// all four: each word's bytes ORed together into every byte.
Words4 marks_of(Words4 w) {
  const auto h = std::bit_cast<Halves8>(w);
  const Halves8 both = h | __builtin_shufflevector(h, h, 1, 0, 3, 2, 5, 4, 7, 6);
  const Halves8 marks = both | both << 8 | both >> 8;
  return std::bit_cast<Words4>(marks);
}

// Down the rows from first, four byte columns at once, into agree: the
// plane bits that agree with like in a pixel that differs from it in
// another plane. A column whose pixels unlike the background are all of
// one colour has no plane both in this and among those that differ (the
// band's fold): every such pixel differs in the same planes.
void fold_colours(const vga::PlaneWord* first, int rows, vga::PlaneWord like,
                  vga::PlaneWord* agree) {
  const Words4 like4 = Words4{} + like;
  Words4 a{};
  for (int y = 0; y < rows; ++y, first += WORDS_PER_LINE) {
    const Words4 w = load4(first) ^ like4;
    a |= marks_of(w) ^ w;
  }
  std::memcpy(agree, &a, sizeof a);
}

// A bit a plane whose byte in w is not 0.
unsigned planes_set(vga::PlaneWord w) {
  const vga::PlaneWord set = (((w & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | w) & 0x80808080u;
  return index_at(set, 7);
}

// The words of a byte column from first down rows rows against the
// background, each run of one word once and the background's left out,
// into runs; returns how many. Kept apart from the counting, so the walk
// down the rows keeps its few values in registers.
[[gnu::noinline]] std::size_t runs_down(const vga::PlaneWord* first, int rows, vga::PlaneWord like,
                                        vga::PlaneWord* runs) {
  std::size_t n = 0;
  vga::PlaneWord last = 0;
  for (const vga::PlaneWord* end = first + rows * WORDS_PER_LINE; first != end;
       first += WORDS_PER_LINE) {
    const vga::PlaneWord differs = *first ^ like;
    if (differs != last && differs != 0) runs[n++] = differs;
    last = differs;
  }
  return n;
}

// The planar screen shrunk around a background band by band, as the
// frame's shrink does it, a plane byte (eight pixels) at a time. A band's
// rows are folded into one word a byte column that tells which pixels
// hold anything but the background and whether all of those are of one
// colour, as most are in a chart (a line, a piece of text). The colours
// each block holds are noted, from that word or, in the few columns of
// several colours, from each word down the rows (a word repeated, as a
// vertical line's, once). A block of one colour besides the background
// takes it; only the few that hold more (where lines cross or touch text)
// are counted, pixel by pixel.
class PlanarShrink {
 public:
  PlanarShrink(const vga::Adapter& adapter, std::uint8_t background, int out_width)
      : adapter_(adapter),
        background_(background),
        like_(vga::plane_lanes(background)),
        width_(static_cast<std::size_t>(out_width)),
        blocks_(shrink_spans(vga::SCREEN_WIDTH, out_width)) {
    for (std::size_t x = 0, block = 0; x < vga::SCREEN_WIDTH; ++x) {
      if (static_cast<int>(x) >= blocks_[block].last) ++block;  // blocks cover the row in order
      // The pixels of x's byte in x's block: bits 7 - from .. 8 - to.
      const int left = static_cast<int>(x & ~std::size_t{7});
      const int from = std::max(blocks_[block].first, left) - left;
      const int to = std::min(blocks_[block].last, left + 8) - left;
      pieces_[x] = {static_cast<std::uint16_t>(block),
                    static_cast<std::uint8_t>((0xFFu >> from) & ~(0xFFu >> to))};
    }
    mixed_.reserve(width_);
  }

  // The band's output pixels into out; returns how many of its pixels are
  // of the background at least (those of its columns with no mark).
  std::size_t shrink(Span rows, std::uint8_t* out) {
    std::fill_n(out, width_, background_);
    out_ = out;
    const std::size_t marks = note_band(rows);
    for (const std::uint16_t block : mixed_) out[block] = count_block(blocks_[block], rows);
    mixed_.clear();
    return (vga::SCREEN_WIDTH - marks) * static_cast<std::size_t>(rows.last - rows.first);
  }

 private:
  struct Piece {
    std::uint16_t block = 0;  // the output column of a pixel
    std::uint8_t bits = 0;    // the pixels of its byte in that column
  };

  static constexpr std::uint8_t MIXED = 0x80;  // a block of two colours or more

  // Notes the colours of the band's marked columns; returns how many of its
  // pixel columns hold a mark.
  std::size_t note_band(Span rows) {
    const vga::PlaneWord* first = adapter_.plane_row(rows.first);
    const int height = rows.last - rows.first;
    std::array<vga::PlaneWord, WORDS_PER_LINE> differs;
    fold_band(first, height, like_, differs.data());
    std::size_t marks = 0;
    for (std::size_t b = 0; b < WORDS_PER_LINE; b += 4) {
      std::array<std::uint64_t, 2> halves;
      std::memcpy(halves.data(), differs.data() + b, sizeof halves);
      if ((halves[0] | halves[1]) == 0) continue;
      std::array<vga::PlaneWord, 4> agree;
      fold_colours(first + b, height, like_, agree.data());
      for (std::size_t i = 0; i < 4; ++i) {
        const vga::PlaneWord differ = differs[b + i];
        if (differ == 0) continue;
        const unsigned pixels = any_plane(differ);
        marks += BITS_SET[pixels];
        const unsigned planes = planes_set(differ);
        if ((planes & planes_set(agree[i])) == 0) {
          note_pixels(pixels, b + i, static_cast<std::uint8_t>(planes ^ background_));
          continue;
        }
        const std::size_t n = runs_down(first + b + i, height, like_, runs_.data());
        for (std::size_t r = 0; r < n; ++r) note_word(runs_[r], b + i);
      }
    }
    return marks;
  }

  // A word against the background in byte column b: the colours of its
  // pixels noted in the blocks they fall in.
  void note_word(vga::PlaneWord differs, std::size_t b) {
    for (unsigned left = any_plane(differs); left != 0;) {
      const std::uint8_t step = index_at(differs, std::countr_zero(left));
      const unsigned same = ~any_plane(differs ^ vga::plane_lanes(step)) & left;
      left &= ~same;
      note_pixels(same, b, static_cast<std::uint8_t>(step ^ background_));
    }
  }

  // Pixels of byte column b (a bit each, the leftmost in bit 7), all of
  // colour, noted in the output pixels of the blocks they fall in: the
  // colour where the block had none yet, MIXED where it had another.
  void note_pixels(unsigned pixels, std::size_t b, std::uint8_t colour) {
    const Piece* pieces = pieces_.data() + 8 * b + 7;  // bit k: pixel 8b + 7 - k
    while (pixels != 0) {
      const Piece& piece = *(pieces - std::countr_zero(pixels));
      pixels &= ~unsigned{piece.bits};
      std::uint8_t& seen = out_[piece.block];
      if (seen == colour || seen == MIXED) continue;
      if (seen == background_) {
        seen = colour;
      } else {
        seen = MIXED;
        mixed_.push_back(piece.block);
      }
    }
  }

  // The choice of a block of several colours, from its pixels.
  std::uint8_t count_block(Span columns, Span rows) const {
    std::array<int, 16> count{};
    for (int y = rows.first; y < rows.last; ++y)
      for (int x = columns.first; x < columns.last; ++x) {
        const std::uint8_t colour = adapter_.pixel(x, y);
        if (colour != background_) ++count[colour];
      }
    return block_choice(count, background_);
  }

  const vga::Adapter& adapter_;
  std::uint8_t background_;
  vga::PlaneWord like_;                            // the background's plane bytes
  std::array<Piece, vga::SCREEN_WIDTH> pieces_{};  // by pixel column
  std::size_t width_;
  std::vector<Span> blocks_;  // the output columns' pixel columns
  // The band's output row: each block's colour, the background while none
  // is seen, MIXED once two are; and the blocks that became MIXED.
  std::uint8_t* out_ = nullptr;
  std::vector<std::uint16_t> mixed_;
  std::array<vga::PlaneWord, vga::SCREEN_HEIGHT> runs_;  // a column's words, down its band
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
