#include "hardcopy/printed_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "hardcopy/hardcopy.h"
#include "hardcopy/paper_colours.h"
#include "platform/printer/pdf_document.h"
#include "platform/printer/png_document.h"

namespace pmdc {

namespace {

constexpr int WIDTH = COLUMNS;
constexpr int HEIGHT = STRIPS * PASS_ROWS;
constexpr int SCREEN_COLOURS = vga::COLOUR_COUNT;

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
  image.palette = {PAPER_WHITE};  // index 0 is the paper, as the margins are
  return image;
}

void in_colour(Bgi& bgi, PageImage& image) {
  std::uint8_t printed[SCREEN_COLOURS];
  for (int c = 0; c < SCREEN_COLOURS; ++c) {
    const vga::Rgb8 shown = bgi.adapter().shown_color(c);
    printed[c] = index_of(image.palette, on_paper(Rgb{shown.r, shown.g, shown.b}));
  }
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      const auto c = bgi.GetPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
      image.pixels[static_cast<std::size_t>(y) * WIDTH + x] = printed[c & 0x0F];
    }
  }
}

// The dump's own column bytes, so that the page has its dots and no others.
void in_dots(Bgi& bgi, PageImage& image) {
  const std::uint8_t ink = index_of(image.palette, BLACK_INK);
  for (std::uint16_t strip = 0; strip < STRIPS; ++strip) {
    for (std::uint16_t x = 0; x < COLUMNS; ++x) {
      const std::uint8_t column = PACKBYTE(bgi, x, strip);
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

std::optional<std::vector<std::uint8_t>> document(const PageImage& picture,
                                                  const PageSettings& settings,
                                                  std::string& error) {
  if (settings.format == PrintFormat::png) {
    return png_document(page_raster(picture, settings.paper, PNG_DOTS_PER_INCH), PNG_DOTS_PER_INCH,
                        error);
  }
  PdfPage page;
  page.paper = settings.paper;
  page.placement = place_on(settings.paper);
  page.image = picture;
  page.title = settings.title;
  page.creation_date = settings.creation_date;
  return pdf_document(page, error);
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

PageImage page_raster(const PageImage& picture, PaperSize paper, double dots_per_inch) {
  const Placement at = place_on(paper);
  PageImage page;
  page.width = dots(paper.width_pt, dots_per_inch);
  page.height = dots(paper.height_pt, dots_per_inch);
  page.palette = picture.palette;
  page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 0);
  const std::vector<int> columns =
      dots_to_pixels(page.width, dots_per_inch, at.left_pt, at.width_pt, picture.width);
  const std::vector<int> rows =
      dots_to_pixels(page.height, dots_per_inch, at.top_pt, at.height_pt, picture.height);
  for (int y = 0; y < page.height; ++y) {
    if (rows[y] < 0) continue;
    const std::uint8_t* source = picture.pixels.data() + static_cast<std::size_t>(rows[y]) * picture.width;
    std::uint8_t* row = page.pixels.data() + static_cast<std::size_t>(y) * page.width;
    for (int x = 0; x < page.width; ++x) {
      if (columns[x] >= 0) row[x] = source[columns[x]];
    }
  }
  return page;
}

void print_page(Bgi& bgi, Printer& LST, const PageSettings& settings) {
  std::string error;
  const std::optional<std::vector<std::uint8_t>> bytes =
      document(screen_on_paper(bgi, settings.colour), settings, error);
  if (bytes) {
    LST.write_document(*bytes);
  } else {
    LST.abandon(error);
  }
}

}  // namespace pmdc
