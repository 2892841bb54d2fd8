// Plays an ESC/P stream: line spacing, carriage return, line and form feed,
// reset and the bit-image commands; everything else is reported.
#include "tests/support/escp_decoder.h"

#include <cstdio>
#include <optional>

namespace pmdc::escp {

namespace {

// Turns a printer byte stream into dot positions. A Player goes over the bytes once: step handles
// the plain control bytes and passes ESC to escape, which changes spacing or position or hands a
// graphics command to image, where dots join the current page. A form feed closes that page. What
// is not understood goes into the problem list instead of stopping the decoder with an error.
// rasterize then lays one page out as a bitmap.
constexpr int DEFAULT_SPACING = Y_UNITS_PER_INCH / 6;
// 1080 / 216 = 5, so ESC 3 with 24 sets 120 units, a ninth of an inch.
constexpr int UNITS_PER_216TH = Y_UNITS_PER_INCH / 216;

struct Density {
  int bytes_per_column;  // 1: 8 dots at 1/72 inch; 3: 24 dots at 1/180 inch; 6: 48 at 1/360
  int columns_per_inch;
};

std::optional<Density> density(int mode) {
  switch (mode) {
    case 0:
      return Density{1, 60};
    case 1:
    case 2:  // the same density, printed at double speed
      return Density{1, 120};
    case 3:
      return Density{1, 240};
    case 4:
      return Density{1, 80};
    case 6:
      return Density{1, 90};
    case 32:
      return Density{3, 60};
    case 33:
      return Density{3, 120};
    case 38:
      return Density{3, 90};
    case 39:
      return Density{3, 180};
    case 40:
      return Density{3, 360};
    case 71:
      return Density{6, 180};
    case 72:
    case 73:
      return Density{6, 360};
    default:
      return std::nullopt;
  }
}

std::string hex(std::uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", b);
  return text;
}

class Player {
 public:
  explicit Player(std::span<const std::uint8_t> s) : s_(s) {}

  // Moves the results out, so a Player can be run only once.
  Decoded run() {
    while (pos_ < s_.size()) step();
    out_.unfinished = std::move(page_);
    out_.line_spacing = spacing_;
    return std::move(out_);
  }

 private:
  void problem(const std::string& what) {
    out_.problems.push_back(what + " at offset " + std::to_string(pos_));
  }

  // Checks that n bytes remain from pos_ on. If not, it reports the offset first and then moves
  // pos_ to the end, which ends the loop in run; the caller must return without reading or
  // advancing further.
  bool need(std::size_t n) {
    if (pos_ + n <= s_.size()) return true;
    problem("stream ends inside a command");
    pos_ = s_.size();
    return false;
  }

  // Each path has to move pos_ forward, or the loop in run would not end. Carriage return changes
  // only x_ and line feed only y_, so a stream needs both to start a new line.
  void step() {
    const std::uint8_t b = s_[pos_];
    switch (b) {
      case 0x0D:
        x_ = 0, ++pos_;
        return;
      case 0x0A:
        y_ += spacing_, ++pos_;
        return;
      case 0x0C:
        out_.pages.push_back(std::move(page_));
        page_ = {};
        x_ = 0, y_ = 0, ++pos_;
        return;
      case 0x1B:
        escape();
        return;
      default:
        problem("byte " + hex(b) + " outside a command");
        ++pos_;
    }
  }

  void escape() {
    if (!need(2)) return;
    const std::uint8_t c = s_[pos_ + 1];
    switch (c) {
      case '@':
        // The page and y_ are kept, so dots printed before a reset stay on the same page as those
        // after it.
        spacing_ = DEFAULT_SPACING, x_ = 0, ++out_.resets, pos_ += 2;
        return;
      case '2':
        spacing_ = DEFAULT_SPACING, pos_ += 2;
        return;
      case '0':
        spacing_ = Y_UNITS_PER_INCH / 8, pos_ += 2;
        return;
      case '3':
        // The comma puts the advance under the if as well; after a failed need, pos_ is already at
        // the end and must not go past it.
        if (need(3)) spacing_ = s_[pos_ + 2] * UNITS_PER_216TH, pos_ += 3;
        return;
      case 'A':
        if (need(3)) spacing_ = s_[pos_ + 2] * (Y_UNITS_PER_INCH / 72), pos_ += 3;
        return;
      case 'J':
        if (need(3)) y_ += s_[pos_ + 2] * UNITS_PER_216TH, pos_ += 3;
        return;
      case '*':
        if (need(3)) image(s_[pos_ + 2], 3);
        return;
      case 'K':
        image(0, 2);
        return;
      case 'L':
        image(1, 2);
        return;
      case 'Y':
        image(2, 2);
        return;
      case 'Z':
        image(3, 2);
        return;
      default:
        problem("unknown command ESC " + hex(c));
        pos_ += 2;
    }
  }

  // ESC (command) [mode] nL nH, then the columns.
  void image(int mode, std::size_t command_bytes) {
    const auto d = density(mode);
    if (!d) {
      problem("unknown bit-image mode " + std::to_string(mode));
      pos_ = s_.size();  // the length of what follows is unknown
      return;
    }
    if (!need(command_bytes + 2)) return;
    // Low byte first: 40h 01h means 64 + 256 = 320 columns.
    const std::size_t columns = s_[pos_ + command_bytes] + 256u * s_[pos_ + command_bytes + 1];
    pos_ += command_bytes + 2;
    const std::size_t bytes = columns * static_cast<std::size_t>(d->bytes_per_column);
    if (!need(bytes)) return;
    const int dots = 8 * d->bytes_per_column;
    const int dot_pitch = d->bytes_per_column == 1   ? Y_UNITS_PER_INCH / 72
                          : d->bytes_per_column == 3 ? Y_UNITS_PER_INCH / 180
                                                     : Y_UNITS_PER_INCH / 360;
    const int column_pitch = X_UNITS_PER_INCH / d->columns_per_inch;
    for (std::size_t col = 0; col < columns; ++col) {
      for (int dot = 0; dot < dots; ++dot) {
        // The top dot is the highest bit of a column's first byte. In a 24-dot column, dot 10 is
        // in byte 1 under mask 20h and lands 10 * 6 = 60 units below y_.
        const std::uint8_t byte = s_[pos_ + col * d->bytes_per_column + dot / 8];
        if (byte & (0x80 >> (dot % 8))) page_.dots.push_back({x_, y_ + dot * dot_pitch});
      }
      // Blank columns move the head too. y_ stays as it is, so the stream itself must feed the
      // paper before the next strip.
      x_ += column_pitch;
    }
    pos_ += bytes;
  }

  std::span<const std::uint8_t> s_;
  std::size_t pos_ = 0;
  std::int64_t x_ = 0, y_ = 0;
  std::int64_t spacing_ = DEFAULT_SPACING;
  Page page_;
  Decoded out_;
};

}  // namespace

Decoded decode(std::span<const std::uint8_t> stream) {
  return Player(stream).run();
}

Bitmap rasterize(const Page& page, int width, int height, int x_units_per_dot,
                 int y_units_per_dot) {
  Bitmap map{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  for (const Dot& d : page.dots) {
    const std::int64_t x = d.x / x_units_per_dot, y = d.y / y_units_per_dot;
    // With 12 units per dot, x = 24 is column 2, while x = 30 falls between columns and counts as
    // stray. Negative positions need no test, as decode starts at zero and only adds.
    if (d.x % x_units_per_dot != 0 || d.y % y_units_per_dot != 0 || x >= width || y >= height) {
      ++map.stray;
      continue;
    }
    map.bits[static_cast<std::size_t>(y * width + x)] = 1;
  }
  return map;
}

}  // namespace pmdc::escp
