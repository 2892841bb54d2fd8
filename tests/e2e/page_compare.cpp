// For the spooler test: compares a printed PDF with what it should show.
//   page_compare colour PAGE.pdf SCREENSHOT.png
//   page_compare mono PAGE.pdf BIT-IMAGE.prn
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/page_check.h"

// Builds the expected picture from a screenshot or a bit image, renders the PDF at 600 dpi and
// compares the two pixel by pixel. The expected picture comes first, so an unreadable reference is
// reported before the page is rendered. The exit status tells the calling script the result: 0 for
// a match, 1 for a difference or a file that could not be used, 2 for a wrong number of arguments.
int main(int argc, char** argv) {
  using namespace pmdc::testing;
  if (argc != 4) {
    std::fprintf(stderr, "usage: page_compare colour|mono PAGE.pdf SCREENSHOT.png|BITIMAGE.prn\n");
    return 2;
  }
  const std::string mode = argv[1];
  std::string error;
  std::optional<RgbImage> expected;
  if (mode == "colour") {
    if (auto shot = read_png(argv[3]))
      expected = screen_on_paper(*shot);
    else
      error = std::string("cannot read ") + argv[3];
  } else {
    std::ifstream in(argv[3], std::ios::binary);
    const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    const pmdc::Result<RgbImage> dots = dots_of(stream);
    if (dots) {
      expected = *dots;
    } else {
      error = dots.error();
    }
  }
  if (!expected) {
    std::fprintf(stderr, "page_compare: %s\n", error.c_str());
    return 1;
  }
  const auto page = render_pdf(argv[2], 600);
  if (!page) {
    std::fprintf(stderr, "page_compare: %s\n", page.error().c_str());
    return 1;
  }
  const Comparison c = compare_page(page->image, *expected);
  // A page without ink fails by itself, whatever the count of differing pixels says.
  if (!c.found || c.differing != 0) {
    std::fprintf(stderr, "page_compare: %ld pixels differ (%s)\n", c.differing,
                 c.found ? c.first_difference.c_str() : "no ink on the page");
    return 1;
  }
  std::printf("page_compare: %s page matches, %.2f dots a pixel\n", mode.c_str(), c.scale_x);
  return 0;
}
