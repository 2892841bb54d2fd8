#include "host/screen/frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pmdc::screen {

namespace {

// Four tallies taken in turn: one tally alone waits on its own last
// increment whenever neighbouring pixels share a colour, as most do.
std::array<std::size_t, 16> tally(const std::uint8_t* pixels, std::size_t n) {
  std::array<std::array<std::uint32_t, 16>, 4> part{};
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    ++part[0][pixels[i] & 15];
    ++part[1][pixels[i + 1] & 15];
    ++part[2][pixels[i + 2] & 15];
    ++part[3][pixels[i + 3] & 15];
  }
  for (; i < n; ++i) ++part[0][pixels[i] & 15];
  std::array<std::size_t, 16> count{};
  for (std::size_t c = 0; c < count.size(); ++c)
    count[c] = static_cast<std::size_t>(part[0][c]) + part[1][c] + part[2][c] + part[3][c];
  return count;
}

// The block's choice. The background goes uncounted: a tally of the same
// colour pixel after pixel waits on its own last increment, and most
// pixels are background.
std::uint8_t block_colour(const Frame& frame, Span xs, Span ys, std::uint8_t background) {
  std::array<int, 16> count{};
  const auto width = static_cast<std::size_t>(frame.width);
  for (int y = ys.first; y < ys.last; ++y) {
    const std::uint8_t* row = frame.index.data() + static_cast<std::size_t>(y) * width;
    for (int x = xs.first; x < xs.last; ++x) {
      const int colour = row[x] & 15;
      if (colour != background) ++count[colour];
    }
  }
  return block_choice(count, background);
}

// Eight pixels at a time, one a byte.
constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;
constexpr std::uint64_t LOW_NIBBLES = 0x0F0F0F0F0F0F0F0F;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;
constexpr std::size_t MAX_LANE_SUMS = 255;  // words a byte lane can count

std::uint64_t load8(const std::uint8_t* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The sum of a word's eight byte lanes.
std::size_t lane_sum(std::uint64_t lanes) {
  lanes = (lanes & 0x00FF00FF00FF00FF) + ((lanes >> 8) & 0x00FF00FF00FF00FF);
  return static_cast<std::size_t>((lanes * 0x0001000100010001) >> 48);
}

// Marks marked[x] non-zero where pixel x of the row is not of colour.
void mark_row(const std::uint8_t* row, std::size_t width, std::uint8_t colour,
              std::uint8_t* marked) {
  const std::uint64_t broadcast = EVERY_BYTE * colour;
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const std::uint64_t mark = load8(marked + x) | ((load8(row + x) ^ broadcast) & LOW_NIBBLES);
    std::memcpy(marked + x, &mark, sizeof mark);
  }
  for (; x < width; ++x) marked[x] |= static_cast<std::uint8_t>((row[x] ^ colour) & 15);
}

// How many of the first width bytes of marked (each 0 .. 15) are 0.
std::size_t unmarked(const std::uint8_t* marked, std::size_t width) {
  std::size_t marks = 0, x = 0;
  while (x + 8 <= width) {
    std::uint64_t lanes = 0;
    for (std::size_t k = 0; k < MAX_LANE_SUMS && x + 8 <= width; ++k, x += 8)
      lanes += ((load8(marked + x) + (HIGH_BITS - EVERY_BYTE)) & HIGH_BITS) >> 7;
    marks += lane_sum(lanes);
  }
  for (; x < width; ++x) marks += marked[x] != 0;
  return width - marks;
}

// Where a block's marks are: the word at its first column, and the lanes
// of that word inside the block (all of them for a block wider than a
// word, whose further words are read in turn).
struct BlockMarks {
  Span columns;
  std::uint64_t first_lanes = 0;
};

std::vector<BlockMarks> block_marks(const std::vector<Span>& columns) {
  std::vector<BlockMarks> out;
  out.reserve(columns.size());
  for (const Span xs : columns) {
    const auto n = static_cast<unsigned>(std::min(8, xs.last - xs.first));
    std::uint64_t lanes = ~std::uint64_t{0};
    if (n < 8) {  // the word's first n bytes
      if constexpr (std::endian::native == std::endian::little) {
        lanes >>= 8 * (8 - n);
      } else {
        lanes <<= 8 * (8 - n);
      }
    }
    out.push_back({xs, lanes});
  }
  return out;
}

// Whether marked holds a mark inside the block; marked has a word of room
// past its last column.
bool marked_in(const std::uint8_t* marked, const BlockMarks& block) {
  if ((load8(marked + block.columns.first) & block.first_lanes) != 0) return true;
  for (int x = block.columns.first + 8; x < block.columns.last; ++x)
    if (marked[x] != 0) return true;
  return false;
}

// out as the frame shrunk around the given background, block by block: a
// band of rows marks the columns that hold anything else, and only blocks
// with a mark are counted. Returns how many pixels are of the background
// at least (those of the columns of a band with no mark).
std::size_t shrink(const Frame& frame, std::uint8_t background, Frame& out) {
  const std::vector<BlockMarks> columns = block_marks(shrink_spans(frame.width, out.width));
  const std::vector<Span> bands = shrink_spans(frame.height, out.height);
  const auto width = static_cast<std::size_t>(frame.width);
  std::vector<std::uint8_t> marked(width + sizeof(std::uint64_t));  // a word past the last
  std::size_t plain = 0;
  for (int oy = 0; oy < out.height; ++oy) {
    const Span rows = bands[static_cast<std::size_t>(oy)];
    std::fill_n(marked.begin(), width, std::uint8_t{0});
    for (int y = rows.first; y < rows.last; ++y)
      mark_row(&frame.index[static_cast<std::size_t>(y) * width], width, background, marked.data());
    plain += unmarked(marked.data(), width) * static_cast<std::size_t>(rows.last - rows.first);
    std::uint8_t* shrunk = &out.index[static_cast<std::size_t>(oy) * out.width];
    for (const BlockMarks& block : columns)
      *shrunk++ = marked_in(marked.data(), block)
                      ? block_colour(frame, block.columns, rows, background)
                      : background;
  }
  return plain;
}

}  // namespace

std::vector<Span> shrink_spans(int size, int n) {
  std::vector<Span> out(static_cast<std::size_t>(n));
  for (int o = 0; o < n; ++o) {
    const int first = o * size / n;
    out[static_cast<std::size_t>(o)] = {first, std::max(first + 1, (o + 1) * size / n)};
  }
  return out;
}

std::uint8_t dominant_index(const Frame& frame) {
  const std::array<std::size_t, 16> count = tally(frame.index.data(), frame.index.size());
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
  // A chart is mostly its background: when the first pixel's colour is
  // seen to hold more than half the frame while shrinking around it, it is
  // the commonest, and no colour needs counting.
  const std::uint8_t guess = frame.index.empty() ? 0 : frame.index[0] & 15;
  if (2 * shrink(frame, guess, out) <= frame.index.size()) {
    const std::uint8_t background = dominant_index(frame);
    if (background != guess) shrink(frame, background, out);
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
