// Raster state, the begin and end sequences, and the line primitives of the
// planar 16-colour screen.
#include <array>

#include "pc/raster/GRAPHICS.h"
#include "pc/vga/masked_fill.h"

namespace pmdc::GRAPHICS {
namespace {

using vga::BYTES_PER_LINE;
using vga::GC_BIT_MASK;
using vga::GC_DATA_ROTATE;
using vga::GC_ENABLE_SET_RESET;
using vga::GC_INDEX;
using vga::GC_MODE;
using vga::GC_SET_RESET;

constexpr std::uint16_t gc_word(std::uint8_t index, std::uint8_t value) {
  return vga::index_value(index, value);
}

constexpr std::uint16_t byte_address(std::uint16_t x, std::uint16_t y) {
  return static_cast<std::uint16_t>(vga::planar_offset(x, y));
}

constexpr std::uint8_t pixel_mask(std::uint16_t x) {
  return static_cast<std::uint8_t>(0x80 >> (x & 7));
}

// Rotates the pattern left by one; true when the bit that went round was 1.
inline bool next_pattern_bit(std::uint16_t& pattern) {
  const bool bit = (pattern & 0x8000) != 0;
  pattern = static_cast<std::uint16_t>(pattern << 1 | (bit ? 1 : 0));
  return bit;
}

// Where a line starts, packed into one word so that it travels to the loop
// in a register (a struct of small fields goes through the stack).
struct LineStart {
  LineStart(std::uint16_t offset, std::uint8_t mask, std::uint16_t dx, std::uint16_t dy)
      : bits(std::uint64_t{offset} | std::uint64_t{mask} << 16 | std::uint64_t{dx} << 24 |
             std::uint64_t{dy} << 40) {}
  std::uint16_t offset() const { return static_cast<std::uint16_t>(bits); }
  std::uint8_t mask() const { return static_cast<std::uint8_t>(bits >> 16); }
  std::uint16_t dx() const { return static_cast<std::uint16_t>(bits >> 24); }
  std::uint16_t dy() const { return static_cast<std::uint16_t>(bits >> 40); }
  std::uint64_t bits;
};

// Where an inner loop stands: the byte, the pixel's bit, the line's extents
// and the pattern it carries along. A local of each loop.
struct Pen {
  // The data written does not matter, every plane takes Set/Reset.
  Pen(vga::Adapter& adapter, LineStart s, std::uint16_t pattern_now)
      : fill(adapter, 0),
        offset(s.offset()),
        mask(s.mask()),
        dx(s.dx()),
        dy(s.dy()),
        pattern(pattern_now) {}
  vga::MaskedFill fill;
  std::uint16_t offset;
  std::uint8_t mask;
  std::uint16_t dx, dy;
  std::uint16_t pattern;

  // The write rule: read to load the latches, write back in place.
  [[gnu::always_inline]] void update() { fill.update(offset); }
  [[gnu::always_inline]] void plot() { fill.plot(offset, mask); }
  template <bool PATTERNED>
  void draw() {
    if (!PATTERNED || next_pattern_bit(pattern)) plot();
  }
  template <int SX>
  void step_x() {
    if constexpr (SX > 0) {
      mask = static_cast<std::uint8_t>(mask >> 1 | mask << 7);
      if (mask == 0x80) ++offset;
    } else {
      mask = static_cast<std::uint8_t>(mask << 1 | mask >> 7);
      if (mask == 0x01) --offset;
    }
  }
  template <int SY>
  void step_y() {
    offset = static_cast<std::uint16_t>(SY > 0 ? offset + BYTES_PER_LINE : offset - BYTES_PER_LINE);
  }
};

using LineLoop = std::uint16_t (*)(vga::Adapter&, LineStart, std::uint16_t pattern);

template <int SX, int SY, bool PATTERNED>
std::uint16_t x_major(vga::Adapter& vga, LineStart start, std::uint16_t pattern) {
  Pen pen(vga, start, pattern);
  int e = SX > 0 ? pen.dx / 2 : (pen.dx - 1) / 2;
  for (unsigned n = pen.dx; n != 0; --n) {
    pen.step_x<SX>();
    e -= pen.dy;
    if (e < 0) {
      pen.step_y<SY>();
      e += pen.dx;
    }
    pen.draw<PATTERNED>();
  }
  return pen.pattern;
}

template <int SX, int SY, bool PATTERNED>
std::uint16_t y_major(vga::Adapter& vga, LineStart start, std::uint16_t pattern) {
  Pen pen(vga, start, pattern);
  int e = SY > 0 ? pen.dy / 2 : (pen.dy - 1) / 2;
  for (unsigned n = pen.dy; n != 0; --n) {
    pen.step_y<SY>();
    e -= pen.dx;
    if (e < 0) {
      pen.step_x<SX>();
      e += pen.dy;
    }
    pen.draw<PATTERNED>();
  }
  return pen.pattern;
}

template <int SX, int SY, bool PATTERNED>
std::uint16_t diagonal(vga::Adapter& vga, LineStart start, std::uint16_t pattern) {
  Pen pen(vga, start, pattern);
  for (unsigned n = pen.dx; n != 0; --n) {
    pen.step_x<SX>();
    pen.step_y<SY>();
    pen.draw<PATTERNED>();
  }
  return pen.pattern;
}

// Bits from the one right of `mask` onwards, `count` of them, in one byte
// (to the left when SX < 0).
template <int SX>
std::uint8_t bits_beyond(std::uint8_t mask, unsigned count) {
  if constexpr (SX > 0) return static_cast<std::uint8_t>((mask - 1) ^ ((mask >> count) - 1));
  return static_cast<std::uint8_t>(((1u << count) - 1) << __builtin_ctz(mask << 1u));
}

// A solid horizontal run: the rest of the first byte, whole bytes of eight
// pixels, then the last partial byte, each with one read and one write.
template <int SX>
std::uint16_t solid_run_x(vga::Adapter& vga, LineStart start, std::uint16_t pattern) {
  Pen pen(vga, start, pattern);
  unsigned left = pen.dx;
  const unsigned room = SX > 0 ? __builtin_ctz(pen.mask) : 7 - __builtin_ctz(pen.mask);
  if (room != 0 && left != 0) {
    const unsigned take = left < room ? left : room;
    pen.mask = bits_beyond<SX>(pen.mask, take);
    pen.plot();
    left -= take;
  }
  if (left == 0) return pen.pattern;
  pen.offset = static_cast<std::uint16_t>(pen.offset + SX);
  if (left >= 8) {
    // Whole bytes: a string move of the run onto itself reads and writes
    // each byte in place.
    const unsigned bytes = left / 8;
    pen.fill.set_mask(0xFF);
    pen.fill.adapter().move_string(pen.offset, pen.offset, bytes, SX < 0);
    pen.offset = static_cast<std::uint16_t>(pen.offset + SX * static_cast<int>(bytes));
    left -= 8 * bytes;
  }
  if (left != 0) {
    pen.mask = static_cast<std::uint8_t>(SX > 0 ? 0xFF00u >> left : (1u << left) - 1);
    pen.plot();
  }
  return pen.pattern;
}

template <int SX>
std::uint16_t patterned_run_x(vga::Adapter& vga, LineStart start, std::uint16_t pattern) {
  Pen pen(vga, start, pattern);
  for (unsigned n = pen.dx; n != 0; --n) {
    pen.step_x<SX>();
    pen.draw<true>();
  }
  return pen.pattern;
}

// The bit mask stays as the first pixel left it: one column.
template <int SY, bool PATTERNED>
std::uint16_t run_y(vga::Adapter& vga, LineStart start, std::uint16_t pattern) {
  Pen pen(vga, start, pattern);
  for (unsigned n = pen.dy; n != 0; --n) {
    pen.step_y<SY>();
    if (!PATTERNED || next_pattern_bit(pen.pattern)) pen.update();
  }
  return pen.pattern;
}

std::uint16_t single_pixel(vga::Adapter&, LineStart, std::uint16_t pattern) {
  return pattern;
}

template <int SX, bool PATTERNED>
constexpr LineLoop run_x() {
  if constexpr (PATTERNED) return patterned_run_x<SX>;
  return solid_run_x<SX>;
}

// Case 9h + 3v + m; see draw_line for the classes.
template <bool P>
constexpr std::array<LineLoop, 27> line_loops() {
  return {
      x_major<1, 1, P>,   diagonal<1, 1, P>,   y_major<1, 1, P>,    // right, down
      run_x<1, P>(),      run_x<1, P>(),       run_x<1, P>(),       // right
      x_major<1, -1, P>,  diagonal<1, -1, P>,  y_major<1, -1, P>,   // right, up
      run_y<1, P>,        run_y<1, P>,         run_y<1, P>,         // down
      single_pixel,       single_pixel,        single_pixel,        // a point
      run_y<-1, P>,       run_y<-1, P>,        run_y<-1, P>,        // up
      x_major<-1, 1, P>,  diagonal<-1, 1, P>,  y_major<-1, 1, P>,   // left, down
      run_x<-1, P>(),     run_x<-1, P>(),      run_x<-1, P>(),      // left
      x_major<-1, -1, P>, diagonal<-1, -1, P>, y_major<-1, -1, P>,  // left, up
  };
}

constexpr std::array<LineLoop, 54> make_line_table() {
  std::array<LineLoop, 54> table{};
  const auto solid = line_loops<false>(), patterned = line_loops<true>();
  for (std::size_t i = 0; i < 27; ++i) table[i] = solid[i], table[i + 27] = patterned[i];
  return table;
}

constexpr std::array<LineLoop, 54> LINE_TABLE = make_line_table();

// 0 when b > a, 1 when equal, 2 when smaller; d gets the distance.
constexpr unsigned direction_class(std::uint16_t a, std::uint16_t b, std::uint16_t& d) {
  if (b > a) return d = static_cast<std::uint16_t>(b - a), 0;
  if (b == a) return d = 0, 1;
  return d = static_cast<std::uint16_t>(a - b), 2;
}

// count pixels numbered as below from the first onwards: the rest of the
// first byte, whole bytes, then the start of the last.
void paint_run(vga::MaskedFill& fill, std::uint32_t first, unsigned count) {
  const unsigned bit = first & 7;
  auto offset = static_cast<std::uint16_t>(first >> 3);
  if (bit + count <= 8) {
    fill.paint(offset, static_cast<std::uint8_t>((0xFFu >> bit) & ~(0xFFu >> (bit + count))));
    return;
  }
  if (bit != 0) {
    fill.paint(offset++, static_cast<std::uint8_t>(0xFFu >> bit));
    count -= 8 - bit;
  }
  fill.paint_bytes(offset, count / 8);
  offset = static_cast<std::uint16_t>(offset + count / 8);
  count &= 7;
  if (count != 0) fill.paint(offset, static_cast<std::uint8_t>(0xFF00u >> count));
}

// The pixels draw_line lights for a solid line, put on the planes through
// a direct fill. A pixel is numbered by its byte's offset and its bit, so
// that a step across carries into the offset and a step down adds a line,
// both wrapping at 64 KiB as the line loops' steps do; the error term is
// the loops' own, started as each direction's loop starts it.
void paint_line(vga::MaskedFill& fill, const Segment& s) {
  std::uint16_t dx = 0, dy = 0;
  const unsigned h = direction_class(s.x1, s.x2, dx);
  const unsigned v = direction_class(s.y1, s.y2, dy);
  const std::uint32_t across = h == 0 ? 1u : ~0u;
  const std::uint32_t down = v == 0 ? 8u * BYTES_PER_LINE : 0u - 8u * BYTES_PER_LINE;
  std::uint32_t pixel = std::uint32_t{byte_address(s.x1, s.y1)} << 3 | (s.x1 & 7u);
  const auto paint = [&fill](std::uint32_t at) {
    fill.paint(static_cast<std::uint16_t>(at >> 3), static_cast<std::uint8_t>(0x80u >> (at & 7)));
  };
  if (dy == 0) {
    paint_run(fill, h == 0 ? pixel : pixel - dx, dx + 1u);
    return;
  }
  paint(pixel);
  if (dx >= dy) {
    int e = h == 0 ? dx / 2 : (dx - 1) / 2;
    for (unsigned n = dx; n != 0; --n) {
      pixel += across;
      e -= dy;
      if (e < 0) pixel += down, e += dx;
      paint(pixel);
    }
    return;
  }
  int e = v == 0 ? dy / 2 : (dy - 1) / 2;
  for (unsigned n = dy; n != 0; --n) {
    pixel += down;
    e -= dx;
    if (e < 0) pixel += across, e += dy;
    paint(pixel);
  }
}

}  // namespace

Raster::Raster(vga::Adapter& adapter) : adapter_(adapter) {}

void Raster::SETBITPATTERN(std::uint16_t PATTERN) {
  pattern_ = PATTERN;
}
void Raster::SETPIXELFUNCT(std::uint8_t FUNCT) {
  function_word_ = gc_word(GC_DATA_ROTATE, static_cast<std::uint8_t>(FUNCT << 3));
}
void Raster::SETPIXELCOLOR(std::uint8_t COLOR) {
  color_word_ = gc_word(GC_SET_RESET, COLOR);
}

std::uint16_t Raster::bit_pattern() const {
  return pattern_;
}
std::uint8_t Raster::pixel_color() const {
  return static_cast<std::uint8_t>(color_word_ >> 8);
}
std::uint8_t Raster::pixel_function() const {
  return (function_word_ >> 11) & 3;
}
std::uint8_t Raster::current_bank() const {
  return bank_;
}

void Raster::begin_drawing() {
  // The same words, rebuilt with their index as a constant: the compiler
  // then knows which register each one programs.
  adapter_.out16_each(
      GC_INDEX, std::array{gc_word(GC_SET_RESET, static_cast<std::uint8_t>(color_word_ >> 8)),
                           gc_word(GC_MODE, 0x00),
                           gc_word(GC_DATA_ROTATE, static_cast<std::uint8_t>(function_word_ >> 8)),
                           gc_word(GC_ENABLE_SET_RESET, 0xFF)});
}

void Raster::end_drawing() {
  adapter_.out16_each(
      GC_INDEX, std::array{gc_word(GC_BIT_MASK, 0xFF), gc_word(GC_MODE, 0x00),
                           gc_word(GC_DATA_ROTATE, 0x00), gc_word(GC_ENABLE_SET_RESET, 0x00)});
}

void Raster::draw_line(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                       bool diagonal_only) {
  std::uint16_t dx = 0, dy = 0;
  const unsigned h = direction_class(x1, x2, dx);
  const unsigned v = direction_class(y1, y2, dy);
  const unsigned m = diagonal_only ? 1 : dx > dy ? 0 : dx == dy ? 1 : 2;

  const std::uint16_t offset = byte_address(x1, y1);
  const std::uint8_t mask = pixel_mask(x1);
  adapter_.out16(GC_INDEX, gc_word(GC_BIT_MASK, mask));
  if (next_pattern_bit(pattern_)) vga::MaskedFill(adapter_, 0).update(offset);
  const unsigned patterned = pattern_ == 0xFFFF ? 0 : 27;
  pattern_ = LINE_TABLE[9 * h + 3 * v + m + patterned](adapter_, LineStart(offset, mask, dx, dy),
                                                       pattern_);
}

void Raster::DRAWPIXEL(std::uint16_t HORZ, std::uint16_t VERT) {
  begin_drawing();
  vga::MaskedFill(adapter_, 0).plot_indexed(byte_address(HORZ, VERT), pixel_mask(HORZ));
  end_drawing();
}

void Raster::DRAWHORZLINE(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t HORZTWO) {
  begin_drawing();
  draw_line(HORZONE, VERTONE, HORZTWO, VERTONE, false);
  end_drawing();
}

void Raster::DRAWVERTLINE(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t VERTTWO) {
  begin_drawing();
  draw_line(HORZONE, VERTONE, HORZONE, VERTTWO, false);
  end_drawing();
}

void Raster::DRAWDIAGLINE(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t HORZTWO,
                          std::uint16_t VERTTWO) {
  begin_drawing();
  draw_line(HORZONE, VERTONE, HORZTWO, VERTTWO, true);
  end_drawing();
}

void Raster::DRAWVECTOR(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t HORZTWO,
                        std::uint16_t VERTTWO) {
  begin_drawing();
  draw_line(HORZONE, VERTONE, HORZTWO, VERTTWO, false);
  end_drawing();
}

void Raster::draw_vectors(std::span<const Segment> segments) {
  if (segments.empty()) return;
  if (adapter_.recording_ports()) {
    for (const Segment& s : segments) DRAWVECTOR(s.x1, s.y1, s.x2, s.y2);
    return;
  }
  begin_drawing();
  const Segment* s = segments.data();
  const Segment* const last = s + segments.size() - 1;
  if (pattern_ == 0xFFFF) {
    // The fill is made after the begin sequence: it takes the registers
    // every line is drawn under.
    vga::MaskedFill fill(adapter_, 0);
    if (fill.direct())
      for (; s != last; ++s) paint_line(fill, *s);
  }
  for (; s <= last; ++s) draw_line(s->x1, s->y1, s->x2, s->y2, false);
  end_drawing();
}

void Raster::DRAWFRAME(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t HORZTWO,
                       std::uint16_t VERTTWO) {
  begin_drawing();
  draw_line(HORZONE, VERTONE, HORZTWO, VERTONE, false);
  draw_line(HORZTWO, VERTONE, HORZTWO, VERTTWO, false);
  draw_line(HORZTWO, VERTTWO, HORZONE, VERTTWO, false);
  draw_line(HORZONE, VERTTWO, HORZONE, VERTONE, false);
  end_drawing();
}

void Raster::DRAWRECTANGLE(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t HORZTWO,
                           std::uint16_t VERTTWO) {
  begin_drawing();
  const int step = VERTTWO > VERTONE ? 1 : -1;
  std::uint16_t y = VERTONE;
  // As in draw_vectors: every solid row but the last straight on the planes.
  if (pattern_ == 0xFFFF) {
    vga::MaskedFill fill(adapter_, 0);
    if (fill.direct())
      for (; y != VERTTWO; y = static_cast<std::uint16_t>(y + step))
        paint_line(fill, {HORZONE, y, HORZTWO, y});
  }
  for (;; y = static_cast<std::uint16_t>(y + step)) {
    draw_line(HORZONE, y, HORZTWO, y, false);
    if (y == VERTTWO) break;
  }
  end_drawing();
}

// Every byte of the window in every plane, sixteen bits at a time and
// without reading: the latches stay as the last read left them.
void Raster::ERASEDISPLAY() {
  begin_drawing();
  adapter_.out16(GC_INDEX, gc_word(GC_BIT_MASK, 0xFF));
  adapter_.store_string16(0, 0x0000, vga::PLANE_BYTES / 2);
  end_drawing();
}

void Raster::PAINTDISPLAY(std::uint8_t COLOR) {
  SETPIXELCOLOR(COLOR);
  ERASEDISPLAY();
}

}  // namespace pmdc::GRAPHICS
