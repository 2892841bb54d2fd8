// Our graphics library on the adapter model. Text is drawn the way a planar
// driver draws it: Set/Reset supplies the colour, the Bit Mask selects the
// glyph pixels of each byte, and a read before each write loads the latches
// so that the other pixels of the byte keep their colour.
#include "pc/bgi/bgi.h"

#include <array>

#include "pc/bgi/font8x8.h"
#include "pc/vga/masked_fill.h"

namespace pmdc {

// The driver is linked in; its address is what identifies it.
const unsigned char EGAVGADRIVERPROC[] = "pmdc planar 640x480x16 driver";

namespace {

using vga::BYTES_PER_LINE;
using vga::SCREEN_HEIGHT;
using vga::SCREEN_WIDTH;
constexpr std::int16_t LINKED_DRIVER_NUMBER = 0;
constexpr std::uint16_t MAX_COLOR = 15;

using vga::GC_BIT_MASK;
using vga::GC_ENABLE_SET_RESET;
using vga::GC_MODE;
using vga::GC_SET_RESET;
constexpr std::uint8_t GC_FUNCTION_SELECT = vga::GC_DATA_ROTATE;

// The library's own start-up colours: the sixteen usual text-mode colours,
// shown through an identity attribute palette and a black border.
constexpr std::array<vga::Rgb6, 16> DEFAULT_COLORS = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

// Inline, so that each call's constant index picks its register at compile time.
[[gnu::always_inline]] inline void gc(vga::Adapter& adapter, std::uint8_t index,
                                      std::uint8_t value) {
  adapter.out16(vga::GC_INDEX, vga::index_value(index, value));
}

// Floor division, so cells left of the screen land in negative byte columns.
int floor_div8(int v) {
  return v >= 0 ? v / 8 : -((-v + 7) / 8);
}

// Each step of a glyph is a Bit Mask change, then a read and a write in
// place. On a direct fill the steps of a text only paint the planes, and
// what the last one leaves besides is set when the text ends.
struct LastStep {
  vga::PlaneWord old = 0;
  std::uint8_t mask = 0;
  bool taken = false;
};

// A glyph whose cell lies wholly on the screen: no row or byte to clip. Row
// by row, the left byte's part of the row, then the right byte's, as the
// clipping loop visits them.
template <typename Step>
[[gnu::always_inline]] inline void glyph_inside(Step step, const std::uint8_t* rows,
                                                std::uint16_t offset, int shift) {
  for (int r = 0; r < font8x8::GLYPH_ROWS; ++r) {
    const unsigned spread = static_cast<unsigned>(rows[r]) << (8 - shift);
    if (const auto left = static_cast<std::uint8_t>(spread >> 8); left != 0) step(offset, left);
    if (const auto right = static_cast<std::uint8_t>(spread); right != 0)
      step(static_cast<std::uint16_t>(offset + 1), right);
    offset = static_cast<std::uint16_t>(offset + BYTES_PER_LINE);
  }
}

template <typename Step>
void glyph_clipped(Step step, const std::uint8_t* rows, int left_byte, int cell_y, int shift) {
  for (int r = 0; r < font8x8::GLYPH_ROWS; ++r) {
    const int py = cell_y + r;
    if (rows[r] == 0 || py < 0 || py >= SCREEN_HEIGHT) continue;
    // The glyph row straddles two display bytes unless the cell is aligned.
    const unsigned spread = static_cast<unsigned>(rows[r]) << (8 - shift);
    for (int part = 0; part < 2; ++part) {
      const int bx = left_byte + part;
      const auto mask = static_cast<std::uint8_t>(spread >> (8 * (1 - part)));
      if (mask == 0 || bx < 0 || bx >= BYTES_PER_LINE) continue;
      step(static_cast<std::uint16_t>(py * BYTES_PER_LINE + bx), mask);
    }
  }
}

template <typename Step>
void draw_glyph(Step step, int cell_x, int cell_y, unsigned char ch) {
  const std::uint8_t* rows = font8x8::glyph(ch);
  if (rows == nullptr || cell_x <= -8) return;
  const int left_byte = floor_div8(cell_x);
  const int shift = cell_x - 8 * left_byte;
  const int last_byte = left_byte + (shift != 0 ? 1 : 0);
  if (left_byte >= 0 && last_byte < BYTES_PER_LINE && cell_y >= 0 &&
      cell_y + font8x8::GLYPH_ROWS <= SCREEN_HEIGHT) {
    glyph_inside(step, rows, static_cast<std::uint16_t>(cell_y * BYTES_PER_LINE + left_byte),
                 shift);
    return;
  }
  glyph_clipped(step, rows, left_byte, cell_y, shift);
}

// The cells from x rightwards up to the screen's right edge.
template <typename Step>
void draw_text(Step step, int x, int y, std::string_view text) {
  int cell_x = x;
  for (const char c : text) {
    if (cell_x >= SCREEN_WIDTH) break;
    draw_glyph(step, cell_x, y, static_cast<unsigned char>(c));
    cell_x += 8;
  }
}

void draw_text(vga::Adapter& adapter, int x, int y, std::string_view text) {
  vga::MaskedFill fill(adapter, 0xFF);
  if (!fill.direct()) {
    draw_text([&fill](std::uint16_t offset, std::uint8_t mask) { fill.plot_indexed(offset, mask); },
              x, y, text);
    return;
  }
  LastStep last;
  draw_text(
      [&fill, &last](std::uint16_t offset, std::uint8_t mask) {
        last = {fill.paint(offset, mask), mask, true};
      },
      x, y, text);
  if (last.taken) fill.finish(last.mask, last.old);
}

}  // namespace

Bgi::Bgi(vga::Adapter& adapter, GraphicsModeListener* listener)
    : adapter_(adapter), listener_(listener) {}

std::int16_t Bgi::RegisterBGIdriver(const void* driver) {
  if (driver != static_cast<const void*>(EGAVGADRIVERPROC)) {
    result_ = grInvalidDriver;
    return grInvalidDriver;
  }
  driver_registered_ = true;
  return LINKED_DRIVER_NUMBER;
}

void Bgi::InitGraph(std::int16_t& GRAPHDRIVER, std::int16_t& GRAPHMODE, std::string_view) {
  // The path would only matter for loading a driver file; none is ever read.
  std::int16_t failure = grOk;
  if (GRAPHDRIVER != VGA) {
    failure = grInvalidDriver;
  } else if (!driver_registered_) {
    failure = grFileNotFound;
  } else if (GRAPHMODE != VGAHi) {
    failure = grInvalidMode;
  } else if (!in_graphics_ && listener_ && !listener_->entering_graphics()) {
    failure = grNotDetected;
  }
  if (failure != grOk) {
    // The caller's driver variable carries the error back, as GraphResult does.
    GRAPHDRIVER = failure;
    result_ = failure;
    return;
  }
  adapter_.bios_set_mode(vga::MODE_640X480X16);
  load_default_palette();
  color_ = MAX_COLOR;
  in_graphics_ = true;
  result_ = grOk;
}

void Bgi::load_default_palette() {
  std::array<std::uint8_t, 17> registers{};
  for (std::uint8_t i = 0; i < 16; ++i) registers[i] = i;
  registers[16] = 0;  // border
  adapter_.bios_set_all_palette(registers.data());
  adapter_.out8(vga::DAC_WRITE_INDEX, 0);
  for (const vga::Rgb6& c : DEFAULT_COLORS) {
    adapter_.out8(vga::DAC_DATA, c.r);
    adapter_.out8(vga::DAC_DATA, c.g);
    adapter_.out8(vga::DAC_DATA, c.b);
  }
}

std::int16_t Bgi::GraphResult() {
  const std::int16_t result = result_;
  result_ = grOk;
  return result;
}

void Bgi::SetColor(std::uint16_t color) {
  color_ = color;
}

void Bgi::OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  if (!in_graphics_) return;
  gc(adapter_, GC_SET_RESET, static_cast<std::uint8_t>(color_ & 0x0F));
  gc(adapter_, GC_ENABLE_SET_RESET, 0x0F);
  gc(adapter_, GC_FUNCTION_SELECT, 0x00);
  gc(adapter_, GC_MODE, 0x00);
  adapter_.out16(vga::SEQ_INDEX, vga::index_value(vga::SEQ_MAP_MASK, 0x0F));
  draw_text(adapter_, x, y, text);
  // Leave the controller in its default write state for the raster module.
  gc(adapter_, GC_BIT_MASK, 0xFF);
  gc(adapter_, GC_MODE, 0x00);
  gc(adapter_, GC_FUNCTION_SELECT, 0x00);
  gc(adapter_, GC_ENABLE_SET_RESET, 0x00);
}

void Bgi::CloseGraph() {
  if (!in_graphics_) return;
  adapter_.bios_set_mode(vga::MODE_TEXT_80X25);
  if (listener_) listener_->left_graphics();
  in_graphics_ = false;
}

bool Bgi::in_graphics() const {
  return in_graphics_;
}
std::uint16_t Bgi::color() const {
  return color_;
}

}  // namespace pmdc
