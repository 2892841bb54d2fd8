// The module GRAPHICS: raster state, line primitives, palette routines and
// raster transfers, programming the adapter through its ports and memory.
//
// CONTRACT (used by chart/ and by the save prompt in app/): these names and
// signatures stay; the implementation is this unit's own.
#pragma once

#include <cstdint>
#include <span>

#include "pc/vga/adapter.h"

namespace pmdc::GRAPHICS {

inline constexpr std::uint16_t MAXHORZ = vga::MAX_X;
inline constexpr std::uint16_t MAXVERT = vga::MAX_Y;

inline constexpr std::uint8_t FUNCTIONREP = 0;
inline constexpr std::uint8_t FUNCTIONAND = 1;
inline constexpr std::uint8_t FUNCTIONOR = 2;
inline constexpr std::uint8_t FUNCTIONXOR = 3;

// A line from (x1, y1) to (x2, y2), as DRAWVECTOR takes it.
struct Segment {
  std::uint16_t x1, y1, x2, y2;
};

// The raster state of the run (pixel colour, pixel function, bit pattern,
// current bank) and the routines that use it. One lives for the whole run.
class Raster {
 public:
  explicit Raster(vga::Adapter& adapter);

  void SETBITPATTERN(std::uint16_t PATTERN);
  void SETPIXELFUNCT(std::uint8_t FUNCT);
  void SETPIXELCOLOR(std::uint8_t COLOR);

  void ERASEDISPLAY();
  void PAINTDISPLAY(std::uint8_t COLOR);
  void DRAWPIXEL(std::uint16_t HORZ, std::uint16_t VERT);
  void DRAWHORZLINE(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t HORZTWO);
  void DRAWVERTLINE(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t VERTTWO);
  void DRAWDIAGLINE(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t HORZTWO,
                    std::uint16_t VERTTWO);
  void DRAWVECTOR(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t HORZTWO,
                  std::uint16_t VERTTWO);
  // DRAWVECTOR of each segment in turn: the same pixels, pattern phase,
  // registers and latches, and with a port log kept the same log. Without
  // one, the controller is programmed once for them all (the end and begin
  // sequences between two lines leave it as it was), and where the replace
  // function draws solid lines on the planes straight, each line but the
  // last has its pixels put there one by one (the last one's accesses set
  // what the adapter keeps of a line besides its pixels).
  void draw_vectors(std::span<const Segment> segments);
  void DRAWFRAME(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t HORZTWO,
                 std::uint16_t VERTTWO);
  void DRAWRECTANGLE(std::uint16_t HORZONE, std::uint16_t VERTONE, std::uint16_t HORZTWO,
                     std::uint16_t VERTTWO);

  void EGAPALETTE(const std::uint8_t* PALETTE);
  void WRITEPALETTE(std::uint16_t COLORS, std::uint16_t START, const std::uint8_t* PALETTE);

  void PAINTPIXEL(std::uint16_t HORZ, std::uint16_t VERT, std::uint8_t COLOR);
  void PAINTRASTER(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                   const std::uint8_t* RASTER);
  void READRASTER(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                  std::uint8_t* RASTER);
  void PAINTCOLUMN(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                   const std::uint8_t* RASTER);
  void READCOLUMN(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                  std::uint8_t* RASTER);
  void UPPERRASTER(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                   const std::uint8_t* RASTER);
  void LOWERRASTER(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                   const std::uint8_t* RASTER);
  static void REVERSEPIXELS(std::uint16_t PIXELS, std::uint8_t* RASTER);
  static void INVERTPIXELS(std::uint16_t PIXELS, std::uint8_t* RASTER);

  // Test hooks; bit_pattern also for BitPatternKept.
  std::uint16_t bit_pattern() const;
  std::uint8_t pixel_color() const;     // the COLOR last set
  std::uint8_t pixel_function() const;  // the FUNCT last set (low two bits)
  std::uint8_t current_bank() const;    // FFh until a bank is selected

 private:
  void begin_drawing();
  void end_drawing();
  // One line through the loop table, without the begin and end sequences.
  void draw_line(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                 bool diagonal_only);
  void select_bank(std::uint8_t bank);
  void use_bank(std::uint8_t bank);  // selects only when it differs from the current one
  // Selects each bank a block of PIXELS bytes from (HORZ, VERT) touches and
  // calls copy(window offset, index of the first byte, count) for its share.
  template <typename Copy>
  void for_each_bank_share(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS, Copy copy);
  void paint_nibbles(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                     const std::uint8_t* RASTER, unsigned shift);

  vga::Adapter& adapter_;
  // Kept as the words that go to the graphics controller: index low, value high.
  std::uint16_t color_word_ = 0x0000;     // Set/Reset (00h)
  std::uint16_t function_word_ = 0x0003;  // Data Rotate/Function Select (03h)
  std::uint16_t pattern_ = 0xFFFF;
  std::uint8_t bank_ = 0xFF;  // no bank selected yet
};

// The bit pattern in force when the scope began, put back when it ends,
// however it ends.
class BitPatternKept {
 public:
  explicit BitPatternKept(Raster& raster) : raster_(raster), pattern_(raster.bit_pattern()) {}
  ~BitPatternKept() { raster_.SETBITPATTERN(pattern_); }
  BitPatternKept(const BitPatternKept&) = delete;
  BitPatternKept& operator=(const BitPatternKept&) = delete;

 private:
  Raster& raster_;
  std::uint16_t pattern_;
};

}  // namespace pmdc::GRAPHICS
