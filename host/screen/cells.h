// The terminal preview without graphics: each character cell shows four
// pixels as one of the quadrant block characters, in the two colours of
// its cell, with as many colours as the terminal has.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/screen/frame.h"
#include "host/screen/picture.h"

namespace pmdc::screen {

// How many colours character cells may use.
enum class CellColours { direct, palette256, ansi16 };

struct CellFit {
  int width = 0;   // cells across
  int height = 0;  // half cells down: twice the cell rows
  int left = 0;    // first column, counted from 1
  int top = 0;     // first row, counted from 1
};

// The largest picture of the frame's proportions that fits columns x rows
// cells, centred, at most one cell for two of the frame's pixels across. A
// cell is about twice as tall as wide, so half a cell is taken as square.
CellFit fit_cells(int frame_width, int frame_height, int columns, int rows);

// Cursor moves, colours and quadrant blocks that paint the frame, fitted
// and centred; attributes are reset at the end of every line. Each cell
// holds 2 x 2 pixels of the frame shrunk to twice the fit's width, so a
// cell's pixels are half as wide as tall, as the cell is. Empty when not
// even one cell is available.
std::string render_cells(const Picture& picture, int columns, int rows, CellColours colours);
// The same, one string a row of cells, each with its own cursor move: a
// row that did not change need not be sent again.
std::vector<std::string> render_cell_rows(const Picture& picture, int columns, int rows,
                                          CellColours colours);

// The quadrant character of a pattern (bit 0 upper left, 1 upper right,
// 2 lower left, 3 lower right; set bits show the foreground).
std::string_view quadrant(int pattern);

// The nearest colour of the xterm 256-colour cube and grey ramp (16..255).
int nearest_256(vga::Rgb8 c);
// The nearest of the 16 standard terminal colours (0..7, bright 8..15).
int nearest_16(vga::Rgb8 c);

}  // namespace pmdc::screen
