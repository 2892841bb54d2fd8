#include "host/screen/cells.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pmdc::screen {
namespace {

constexpr std::array<std::string_view, 16> QUADRANTS = {
    " ",
    "\xE2\x96\x98",
    "\xE2\x96\x9D",
    "\xE2\x96\x80",  // none, UL, UR, upper half
    "\xE2\x96\x96",
    "\xE2\x96\x8C",
    "\xE2\x96\x9E",
    "\xE2\x96\x9B",  // LL, left half, UR+LL, ~LR
    "\xE2\x96\x97",
    "\xE2\x96\x9A",
    "\xE2\x96\x90",
    "\xE2\x96\x9C",  // LR, UL+LR, right half, ~LL
    "\xE2\x96\x84",
    "\xE2\x96\x99",
    "\xE2\x96\x9F",
    "\xE2\x96\x88",  // lower half, ~UR, ~UL, full
};

// xterm's standard colours, which most terminals keep as their default.
constexpr std::array<vga::Rgb8, 16> STANDARD_16 = {{
    {0, 0, 0},
    {205, 0, 0},
    {0, 205, 0},
    {205, 205, 0},
    {0, 0, 238},
    {205, 0, 205},
    {0, 205, 205},
    {229, 229, 229},
    {127, 127, 127},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {92, 92, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

constexpr std::array<int, 6> CUBE_LEVELS = {0, 95, 135, 175, 215, 255};

int distance(vga::Rgb8 a, vga::Rgb8 b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

int nearest_level(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(CUBE_LEVELS[i] - v) < std::abs(CUBE_LEVELS[best] - v)) best = i;
  return best;
}

bool same(vga::Rgb8 a, vga::Rgb8 b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

std::string colour_code(bool foreground, vga::Rgb8 c, CellColours colours) {
  std::string out = "\x1b[";
  switch (colours) {
    case CellColours::direct:
      out += foreground ? "38;2;" : "48;2;";
      out += std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
      break;
    case CellColours::palette256:
      out += foreground ? "38;5;" : "48;5;";
      out += std::to_string(nearest_256(c));
      break;
    case CellColours::ansi16: {
      const int i = nearest_16(c);
      out += std::to_string((i < 8 ? 30 : 82) + i + (foreground ? 0 : 10));
      break;
    }
  }
  out += 'm';
  return out;
}

// Room a piece is copied from: a copy of a fixed size is a move or two,
// shorter than a loop over its bytes or a call to copy them.
constexpr std::size_t PIECE_ROOM = 24;
struct Piece {
  std::array<char, PIECE_ROOM> bytes{};
  std::size_t size = 0;
};

Piece piece_of(std::string_view bytes) {
  Piece piece;
  std::copy(bytes.begin(), bytes.end(), piece.bytes.begin());
  piece.size = bytes.size();
  return piece;
}

// The codes of the frame's colours, each made when first needed: a chart
// shows a few of its sixteen.
class ColourCodes {
 public:
  ColourCodes(const std::array<vga::Rgb8, 16>& palette, CellColours colours)
      : palette_(palette), colours_(colours) {}
  const Piece& foreground(std::size_t i) { return code(true, i, foreground_[i]); }
  const Piece& background(std::size_t i) { return code(false, i, background_[i]); }

 private:
  const Piece& code(bool foreground, std::size_t i, Piece& made) {
    if (made.size == 0) made = piece_of(colour_code(foreground, palette_[i], colours_));
    return made;
  }
  const std::array<vga::Rgb8, 16>& palette_;
  CellColours colours_;
  std::array<Piece, 16> foreground_, background_;
};

// Each index's shade: the first index of the same colour, so that a
// colour set once is not set again for another index that shows it too.
std::array<std::uint8_t, 16> same_shades(const std::array<vga::Rgb8, 16>& palette) {
  std::array<std::uint8_t, 16> shade{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    shade[i] = static_cast<std::uint8_t>(i);
    for (std::size_t j = 0; j < i; ++j)
      if (same(palette[j], palette[i])) {
        shade[i] = static_cast<std::uint8_t>(j);
        break;
      }
  }
  return shade;
}

// A cell's bytes at most: both colour codes (each at most "\x1b[38;2;255;
// 255;255m") and a quadrant character.
constexpr std::size_t MAX_CELL_BYTES = 2 * 19 + 3;

// A cursor move's bytes at most: "\x1b[" and two numbers of an int, ';', 'H'.
constexpr std::size_t MAX_MOVE_BYTES = 2 + 2 * 11 + 2;

// Bytes put one after another into room made for them beforehand, with
// PIECE_ROOM bytes to spare at its end: a chart's rows are thousands of
// short pieces.
struct RowWriter {
  char* at;
  void operator()(const Piece& piece) {
    std::memcpy(at, piece.bytes.data(), PIECE_ROOM);
    at += piece.size;
  }
  void operator()(std::string_view bytes) {
    for (const char c : bytes) *at++ = c;
  }
  void number(int n) { at = std::to_chars(at, at + 11, n).ptr; }
};

struct CellPaint {
  std::uint8_t fg = 0, bg = 0;
  int pattern = 0;
};

// The cell's commonest index is its background, the next its foreground; a
// third colour takes whichever of the two is nearer.
CellPaint paint_cell(const Frame& small, const std::array<std::uint8_t, 4>& px) {
  std::array<int, 16> count{};
  for (std::uint8_t p : px) ++count[p & 15];
  CellPaint cell;
  cell.bg = px[0];
  for (std::uint8_t p : px)
    if (count[p] > count[cell.bg]) cell.bg = p;
  cell.fg = cell.bg;
  for (std::uint8_t p : px)
    if (p != cell.bg && (cell.fg == cell.bg || count[p] > count[cell.fg])) cell.fg = p;
  if (cell.fg == cell.bg) return cell;
  // Most cells of two colours hold no third: no colours to compare.
  bool third = false;
  for (int i = 0; i < 4; ++i) {
    if (px[i] == cell.fg) cell.pattern |= 1 << i;
    third = third || (px[i] != cell.fg && px[i] != cell.bg);
  }
  if (!third) return cell;
  cell.pattern = 0;
  const vga::Rgb8 fg = small.palette[cell.fg & 15], bg = small.palette[cell.bg & 15];
  for (int i = 0; i < 4; ++i) {
    const vga::Rgb8 c = small.palette[px[i] & 15];
    if (px[i] == cell.fg || (px[i] != cell.bg && distance(c, fg) < distance(c, bg)))
      cell.pattern |= 1 << i;
  }
  return cell;
}

// Cells painted already, by their four indexes: a chart's cells repeat a
// few patterns (a line's edge, a letter's stroke), each worked out once.
class CellPaints {
 public:
  explicit CellPaints(const Frame& small) : small_(small) {}
  CellPaint operator()(const std::array<std::uint8_t, 4>& px) {
    // Most cells are of one colour: blank, in that colour.
    if (px[0] == px[1] && px[0] == px[2] && px[0] == px[3]) return {px[0], px[0], 0};
    const std::uint32_t key = px[0] | px[1] << 8 | px[2] << 16 | std::uint32_t{px[3]} << 24;
    Slot& slot = slots_[(key * 0x9E3779B1u) >> 24];
    if (!slot.filled || slot.key != key) slot = {key, true, paint_cell(small_, px)};
    return slot.paint;
  }

 private:
  struct Slot {
    std::uint32_t key = 0;
    bool filled = false;
    CellPaint paint;
  };
  const Frame& small_;
  std::array<Slot, 256> slots_{};
};

// Whether the four cells of these eight columns are blank cells of one
// index that shows the shade given.
bool blank_in(const std::uint8_t* top, const std::uint8_t* bottom,
              const std::array<std::uint8_t, 16>& shade, int bg) {
  std::uint64_t upper = 0, lower = 0;
  std::memcpy(&upper, top, sizeof upper);
  std::memcpy(&lower, bottom, sizeof lower);
  const std::uint64_t same = (upper & 0xFF) * 0x0101010101010101u;
  return upper == same && lower == same && shade[top[0] & 15] == bg;
}

}  // namespace

// The quadrant characters as pieces, made once.
const std::array<Piece, 16>& quadrant_pieces() {
  static const std::array<Piece, 16> pieces = [] {
    std::array<Piece, 16> made;
    for (std::size_t i = 0; i < made.size(); ++i) made[i] = piece_of(QUADRANTS[i]);
    return made;
  }();
  return pieces;
}

std::string_view quadrant(int pattern) {
  return QUADRANTS.at(static_cast<std::size_t>(pattern & 15));
}

int nearest_256(vga::Rgb8 c) {
  const int r = nearest_level(c.r), g = nearest_level(c.g), b = nearest_level(c.b);
  const vga::Rgb8 cube{static_cast<std::uint8_t>(CUBE_LEVELS[r]),
                       static_cast<std::uint8_t>(CUBE_LEVELS[g]),
                       static_cast<std::uint8_t>(CUBE_LEVELS[b])};
  const int average = (c.r + c.g + c.b) / 3;
  const int step = std::clamp((average - 8 + 5) / 10, 0, 23);
  const auto level = static_cast<std::uint8_t>(8 + 10 * step);
  const vga::Rgb8 grey{level, level, level};
  if (distance(c, grey) < distance(c, cube)) return 232 + step;
  return 16 + 36 * r + 6 * g + b;
}

int nearest_16(vga::Rgb8 c) {
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (distance(c, STANDARD_16[i]) < distance(c, STANDARD_16[best])) best = i;
  return best;
}

CellFit fit_cells(int frame_width, int frame_height, int columns, int rows) {
  CellFit fit;
  if (frame_width <= 0 || frame_height <= 0 || columns <= 0 || rows <= 0) return fit;
  // Largest width whose height, at the frame's proportions, fits 2 * rows;
  // a cell takes two pixels across, so never more than half the frame's.
  int width = std::min({columns, frame_width / 2, 2 * rows * frame_width / frame_height});
  int height = width * frame_height / frame_width;
  height -= height % 2;  // whole cells only
  if (width <= 0 || height <= 0) return fit;
  fit.width = width;
  fit.height = height;
  fit.left = 1 + (columns - width) / 2;
  fit.top = 1 + (rows - height / 2) / 2;
  return fit;
}

std::vector<std::string> render_cell_rows(const Picture& picture, int columns, int rows,
                                          CellColours colours) {
  const CellFit fit = fit_cells(picture.width(), picture.height(), columns, rows);
  if (fit.width == 0) return {};
  const Frame small = picture.shrunk(2 * fit.width, fit.height);
  ColourCodes codes(small.palette, colours);
  const std::array<std::uint8_t, 16> shade = same_shades(small.palette);
  const std::array<Piece, 16>& quadrants = quadrant_pieces();
  CellPaints paints(small);
  std::vector<std::string> lines;
  // One room for every row, made once: the cursor move, the cells, the reset.
  std::string room(
      MAX_MOVE_BYTES + MAX_CELL_BYTES * static_cast<std::size_t>(fit.width) + 4 + PIECE_ROOM, ' ');
  const auto width = static_cast<std::size_t>(small.width);
  for (int row = 0; row < fit.height / 2; ++row) {
    RowWriter write{room.data()};
    write("\x1b[");
    write.number(fit.top + row);
    write(";");
    write.number(fit.left);
    write("H");
    constexpr int NONE = -1;  // no colour set yet on this row
    int fg = NONE, bg = NONE;
    const std::uint8_t* top = small.index.data() + static_cast<std::size_t>(2 * row) * width;
    const std::uint8_t* bottom = top + width;
    for (std::size_t x = 0; x < width; x += 2) {
      // Most of a chart is blank cells in the background already set.
      if (bg != NONE && x + 8 <= width && blank_in(top + x, bottom + x, shade, bg)) {
        write("    ");
        x += 6;
        continue;
      }
      const CellPaint cell = paints({top[x], top[x + 1], bottom[x], bottom[x + 1]});
      // A blank shows only its background: the foreground stays as it was.
      if (cell.pattern != 0 && shade[cell.fg & 15] != fg) {
        write(codes.foreground(cell.fg & 15));
        fg = shade[cell.fg & 15];
      }
      if (shade[cell.bg & 15] != bg) {
        write(codes.background(cell.bg & 15));
        bg = shade[cell.bg & 15];
      }
      write(quadrants[static_cast<std::size_t>(cell.pattern)]);
    }
    write("\x1b[0m");
    lines.emplace_back(room.data(), static_cast<std::size_t>(write.at - room.data()));
  }
  return lines;
}

std::string render_cells(const Picture& picture, int columns, int rows, CellColours colours) {
  std::string out;
  for (const std::string& line : render_cell_rows(picture, columns, rows, colours)) out += line;
  return out;
}

}  // namespace pmdc::screen
