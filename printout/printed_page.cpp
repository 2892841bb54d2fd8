#include "printout/printed_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "printout/hardcopy.h"
#include "printout/paper_colours.h"
#include "printout/pdf_document.h"
#include "printout/png_document.h"

namespace pmdc {

namespace {

constexpr int WIDTH = COLUMNS;
constexpr int HEIGHT = STRIPS * PASS_ROWS;
constexpr int SCREEN_COLOURS = vga::COLOUR_COUNT;
constexpr std::uint8_t PAPER_INDEX = 0;

// The index of colour in palette, added when it is not there yet.
std::uint8_t index_of(std::vector<Rgb>& palette, Rgb colour) {
  const auto found = std::find(palette.begin(), palette.end(), colour);
  if (found != palette.end()) return static_cast<std::uint8_t>(found - palette.begin());
  palette.push_back(colour);
  return static_cast<std::uint8_t>(palette.size() - 1);
}

PageImage blank_screen() {
  PageImage image;
  image.width = WIDTH;
  image.height = HEIGHT;
  image.pixels.assign(static_cast<std::size_t>(WIDTH) * HEIGHT, 0);
  image.palette = {PAPER_WHITE};  // PAPER_INDEX, as the margins are
  return image;
}

void in_colour(Bgi& bgi, PageImage& image) {
  std::array<std::uint8_t, SCREEN_COLOURS> printed{};
  for (int c = 0; c < SCREEN_COLOURS; ++c) {
    const vga::Rgb8 shown = bgi.adapter().shown_color(c);
    printed[static_cast<std::size_t>(c)] =
        index_of(image.palette, on_paper(Rgb{shown.r, shown.g, shown.b}));
  }
  // GetPixel's colour of every pixel (its low four bits), read as a row of
  // nibble pairs, each pair printed by one look-up.
  std::array<std::array<std::uint8_t, 2>, 256> printed_pair{};
  for (unsigned pair = 0; pair < printed_pair.size(); ++pair)
    printed_pair[pair] = {printed[pair >> 4], printed[pair & 0x0Fu]};
  static_assert(WIDTH == vga::SCREEN_WIDTH && HEIGHT == vga::SCREEN_HEIGHT && WIDTH % 2 == 0);
  std::array<std::uint8_t, WIDTH / 2> pairs;
  for (int y = 0; y < HEIGHT; ++y) {
    bgi.adapter().read_row_nibbles(y, pairs.data());
    std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * WIDTH;
    for (const std::uint8_t pair : pairs) {
      std::memcpy(row, printed_pair[pair].data(), 2);
      row += 2;
    }
  }
}

// The dump's own column bytes, so that the page has its dots and no others.
void in_dots(Bgi& bgi, PageImage& image) {
  const std::uint8_t ink = index_of(image.palette, BLACK_INK);
  std::array<std::uint8_t, COLUMNS> columns;
  for (std::uint16_t strip = 0; strip < STRIPS; ++strip) {
    // PACKBYTE of every column, the pass read as the dump reads it.
    bgi.adapter().read_columns_lit(strip * PASS_ROWS, columns.data());
    for (std::uint16_t x = 0; x < COLUMNS; ++x) {
      const std::uint8_t column = printed_column(columns[x]);
      if (column == 0) continue;
      for (int dot = 0; dot < PASS_ROWS; ++dot) {
        if ((column & (0x80 >> dot)) == 0) continue;
        const std::size_t y = static_cast<std::size_t>(strip) * PASS_ROWS + dot;
        image.pixels[y * WIDTH + x] = ink;
      }
    }
  }
}

// For each of count dots from the page's edge, the picture pixel under
// its centre, or -1 outside the picture.
std::vector<int> dots_to_pixels(int count, double dots_per_inch, double start_pt, double size_pt,
                                int pixels) {
  std::vector<int> map(static_cast<std::size_t>(count), -1);
  for (int d = 0; d < count; ++d) {
    const double at_pt = (d + 0.5) * POINTS_PER_INCH / dots_per_inch;
    const double p = std::floor((at_pt - start_pt) / size_pt * pixels);
    if (p >= 0 && p < pixels) map[static_cast<std::size_t>(d)] = static_cast<int>(p);
  }
  return map;
}

int dots(double points, double dots_per_inch) {
  return static_cast<int>(std::lround(points / POINTS_PER_INCH * dots_per_inch));
}

// The whole page at dots_per_inch, a row at a time: paper, and the picture
// scaled into its placement, each dot taking the pixel under its centre.
class PageRaster {
 public:
  PageRaster(const PageImage& picture, PaperSize paper, double dots_per_inch)
      : picture_(picture),
        width_(dots(paper.width_pt, dots_per_inch)),
        height_(dots(paper.height_pt, dots_per_inch)) {
    const Placement at = place_on(paper);
    columns_ = dots_to_pixels(width_, dots_per_inch, at.left_pt, at.width_pt, picture.width);
    rows_ = dots_to_pixels(height_, dots_per_inch, at.top_pt, at.height_pt, picture.height);
    // The picture's dots are one stretch of the row (the map only grows),
    // the margins either side of it paper in every row.
    const auto inside = [](int column) { return column >= 0; };
    first_dot_ = std::find_if(columns_.begin(), columns_.end(), inside) - columns_.begin();
    end_dot_ = std::find_if(columns_.rbegin(), columns_.rend(), inside).base() - columns_.begin();
    end_dot_ = std::max(end_dot_, first_dot_);
    scaled_.assign(static_cast<std::size_t>(width_), PAPER_INDEX);
  }
  int width() const { return width_; }
  int height() const { return height_; }

  // Rows come in order, and each picture row covers several: it is scaled
  // once and copied for the others.
  void row(int y, std::uint8_t* out) {
    const int source_row = rows_[static_cast<std::size_t>(y)];
    if (source_row != scaled_row_) scale(source_row);
    std::copy(scaled_.begin(), scaled_.end(), out);
  }

 private:
  void scale(int source_row) {
    scaled_row_ = source_row;
    std::uint8_t* picture_dots = scaled_.data() + first_dot_;
    const std::ptrdiff_t count = end_dot_ - first_dot_;
    if (source_row < 0) {
      std::fill_n(picture_dots, count, PAPER_INDEX);
      return;
    }
    const std::uint8_t* source =
        picture_.pixels.data() + static_cast<std::size_t>(source_row) * picture_.width;
    const int* column = columns_.data() + first_dot_;
    for (std::ptrdiff_t x = 0; x < count; ++x) picture_dots[x] = source[column[x]];
  }

  const PageImage& picture_;
  int width_;
  int height_;
  std::vector<int> columns_;
  std::vector<int> rows_;
  std::ptrdiff_t first_dot_ = 0;
  std::ptrdiff_t end_dot_ = 0;
  std::vector<std::uint8_t> scaled_;
  int scaled_row_ = -2;  // none yet
};

Result<std::vector<std::uint8_t>> document(const PageImage& picture, const PageSettings& settings) {
  if (settings.format == PrintFormat::png) {
    PageRaster page(picture, settings.paper, PNG_DOTS_PER_INCH);
    return png_document(page.width(), page.height(), picture.palette, PNG_DOTS_PER_INCH,
                        [&page](int y, std::uint8_t* indexes) { page.row(y, indexes); });
  }
  PdfPage page;
  page.paper = settings.paper;
  page.placement = place_on(settings.paper);
  page.image = picture;
  page.title = settings.title;
  page.creation_date = settings.creation_date;
  return pdf_document(page);
}

}  // namespace

Placement place_on(PaperSize paper) {
  const double margin = MARGIN_MM / MM_PER_INCH * POINTS_PER_INCH;
  const double scale =
      std::min((paper.width_pt - 2 * margin) / WIDTH, (paper.height_pt - 2 * margin) / HEIGHT);
  Placement at;
  at.width_pt = WIDTH * scale;
  at.height_pt = HEIGHT * scale;
  at.left_pt = (paper.width_pt - at.width_pt) / 2;
  at.top_pt = (paper.height_pt - at.height_pt) / 2;
  return at;
}

PageImage screen_on_paper(Bgi& bgi, PrintColour colour) {
  PageImage image = blank_screen();
  if (colour == PrintColour::mono) {
    in_dots(bgi, image);
  } else {
    in_colour(bgi, image);
  }
  return image;
}

void print_page(Bgi& bgi, Printer& LST, const PageSettings& settings) {
  const Result<std::vector<std::uint8_t>> bytes =
      document(screen_on_paper(bgi, settings.colour), settings);
  if (bytes) {
    LST.write_document(*bytes);
  } else {
    LST.abandon(bytes.error());
  }
}

}  // namespace pmdc
