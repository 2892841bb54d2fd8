// The terminal preview without graphics: each character cell shows two
// pixels, the upper one as the foreground of an upper-half block, the lower
// one as its background, both in 24-bit colour.
#pragma once

#include <string>

#include "platform/screen/frame.h"

namespace pmdc::screen {

struct CellFit {
  int width = 0;   // pixels across = cells across
  int height = 0;  // pixels down = twice the cell rows
  int left = 0;    // first column, counted from 1
  int top = 0;     // first row, counted from 1
};

// The largest 4:3 picture that fits columns x rows cells, centred. A cell
// is about twice as tall as wide, so half a cell is taken as square.
CellFit fit_cells(int frame_width, int frame_height, int columns, int rows);

// Cursor moves, colours and blocks that paint the frame, fitted and
// centred; attributes are reset at the end of every line. Empty when not
// even one cell is available.
std::string render_half_blocks(const Frame& frame, int columns, int rows);

}  // namespace pmdc::screen
