// A printed page as the document writers take it: the paper, where the
// picture goes on it, and the picture as colour indexes into a palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pmdc {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// One byte per pixel, rows top to bottom.
struct PageImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<Rgb> palette;
};

// Sizes in PostScript points (1/72 inch).
inline constexpr double POINTS_PER_INCH = 72.0;
inline constexpr double MM_PER_INCH = 25.4;

struct PaperSize {
  double width_pt = 0;
  double height_pt = 0;
  bool operator==(const PaperSize&) const = default;
};

inline constexpr PaperSize A4_PAPER{210.0 / MM_PER_INCH * POINTS_PER_INCH,
                                    297.0 / MM_PER_INCH* POINTS_PER_INCH};
inline constexpr PaperSize LETTER_PAPER{8.5 * POINTS_PER_INCH, 11.0 * POINTS_PER_INCH};

// The picture's rectangle on the paper, from the top left corner.
struct Placement {
  double left_pt = 0;
  double top_pt = 0;
  double width_pt = 0;
  double height_pt = 0;
};

// A title as the documents carry it: valid UTF-8 without control
// characters; any other byte becomes '?'.
std::string document_text(const std::string& text);

struct PdfPage {
  PaperSize paper;
  Placement placement;
  PageImage image;  // shown scaled into placement, pixels sharp
  std::string title;
  std::string creation_date;  // "YYYY-MM-DDThh:mm:ssZ"
};

}  // namespace pmdc
