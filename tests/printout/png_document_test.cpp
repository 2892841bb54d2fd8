// The PNG page at every bit depth its palette can ask for, on a width that
// leaves the last byte of each row part filled, read back by libpng.
#include "printout/png_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/png_decode.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

struct DepthCase {
  const char* name;
  int colours;
  int depth;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
  *os << c.name;
}

class PngPage : public ::testing::TestWithParam<DepthCase> {};

// 13 dots take 13, 26 or 52 bits at depths 1, 2 and 4, which leaves 3, 6 or 4 bits over in the
// last byte. At depth 8 each row fills its bytes exactly.
constexpr int WIDTH = 13, HEIGHT = 5;

// Rows 1 and 2 alike, so that a row like the one before is met.
int index_at(int x, int y, int colours) {
  const int row = y == 2 ? 1 : y;
  // For x = 12, y = 2 and 17 colours this is (84 + 3 + 2) % 17 = 4.
  return (x * 7 + row * 3 + x / 5) % colours;
}

TEST_P(PngPage, every_dot_reads_back_as_its_index_at_the_palettes_depth) {
  const DepthCase& c = GetParam();
  std::vector<Rgb> palette;
  for (int i = 0; i < c.colours; ++i) {
    palette.push_back(Rgb{static_cast<std::uint8_t>(i * 11), static_cast<std::uint8_t>(255 - i),
                          static_cast<std::uint8_t>(i * 5 + 1)});
  }
  // The callback writes one index per byte for a single row. Packing them to the palette's depth
  // is left to png_document.
  const auto png = png_document(WIDTH, HEIGHT, palette, 300, [&](int y, std::uint8_t* indexes) {
    for (int x = 0; x < WIDTH; ++x)
      indexes[x] = static_cast<std::uint8_t>(index_at(x, y, c.colours));
  });
  ASSERT_TRUE(png) << png.error();

  testing::TempDir dir;
  // The decoder reads from a path, so the bytes go through a file. Building the string from
  // iterators keeps the zero bytes in the PNG.
  const auto decoded =
      testing::decode_indexed_png(dir.file("page.png", std::string(png->begin(), png->end())));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.bit_depth, c.depth);
  ASSERT_EQ(decoded.width, static_cast<std::uint32_t>(WIDTH));
  ASSERT_EQ(decoded.height, static_cast<std::uint32_t>(HEIGHT));
  // The palette must hold just the colours given: three colours at depth 2 stay three entries, not
  // four.
  ASSERT_EQ(decoded.palette.size(), palette.size());
  for (std::size_t i = 0; i < palette.size(); ++i) {
    EXPECT_EQ(decoded.palette[i].red, palette[i].r);
    EXPECT_EQ(decoded.palette[i].blue, palette[i].b);
  }
  int wrong = 0;
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x)
      wrong += decoded.pixels[y * WIDTH + x] != index_at(x, y, c.colours);
  EXPECT_EQ(wrong, 0);
}

// The counts sit at the edges of the depths: 2 colours fit in one bit, 3 need two, 16 still fit in
// four and 17 need eight.
INSTANTIATE_TEST_SUITE_P(Depths, PngPage,
                         ::testing::Values(DepthCase{"two_colours", 2, 1},
                                           DepthCase{"three_colours", 3, 2},
                                           DepthCase{"sixteen_colours", 16, 4},
                                           DepthCase{"seventeen_colours", 17, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pmdc
