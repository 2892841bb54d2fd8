// Printed pages as an independent reader sees them: a PDF rendered by
// pdftoppm or a PNG decoded by libpng, then compared pixel by pixel with
// what the screen showed. The picture is found on the page from the ink
// itself, so the check does not take the layout from the code it checks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace pmdc::testing {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, rows top to bottom
  std::uint32_t at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

// A PNG of any kind, as RGB; nullopt when it cannot be read.
std::optional<RgbImage> read_png(const std::string& path);

// What a PNG says of itself.
struct PngHeader {
  long width = 0, height = 0;
  int color_type = -1, bit_depth = 0;
  long pixels_per_metre = 0;  // 0: not recorded
};
std::optional<PngHeader> png_header(const std::string& path);

struct RenderedPage {
  RgbImage image;  // the band of the page that was rendered
  double dots_per_inch = 0;
  double page_width_pt = 0, page_height_pt = 0;
  int band_top = 0;  // the band's first row, in page dots
};
// The first page of a PDF, rendered by pdftoppm at dots_per_inch without
// smoothing: the band from 20% to 80% of the page's height, where a chart
// centred on it lies; or why not.
Result<RenderedPage> render_pdf(const std::string& pdf, double dots_per_inch);

// The screenshot in the colours it should print in.
RgbImage screen_on_paper(const RgbImage& screenshot);
// A bit-image stream played back: black where it prints a dot, else white.
Result<RgbImage> dots_of(std::span<const std::uint8_t> escp_stream);

struct Comparison {
  bool found = false;               // ink on the page where the expected picture has ink
  double left = 0, top = 0;         // the picture's top left corner, in page dots
  double scale_x = 0, scale_y = 0;  // page dots per picture pixel
  long differing = 0;               // pixels whose centre on the page has another colour
  std::string first_difference;
};
// Finds the expected picture on the page by the bounding box of its ink and
// compares the colour under each pixel's centre.
Comparison compare_page(const RgbImage& page, const RgbImage& expected);

}  // namespace pmdc::testing
