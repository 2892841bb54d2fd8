// The encoder of runs and repeated rows, read back by zlib: every stream
// inflates to the bytes it was made of, whatever their runs, rows and
// spread of values.
#include "host/png/row_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pmdc {
namespace {

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);
  uLongf got = out.size();
  if (uncompress(out.data(), &got, stream.data(), stream.size()) != Z_OK) return {0xEE};
  out.resize(got);
  return out;
}

// The stream of data (whole rows of row bytes), handed over a row at a time.
std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& data, std::size_t row) {
  const int rows = static_cast<int>(data.size() / row);
  return deflate_rows(rows, row, [&](int y, std::uint8_t* out) {
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(y * row), row, out);
  });
}

struct Case {
  std::string name;
  std::vector<std::uint8_t> data;
  std::size_t row;
};

std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned values, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(random() % values);
  return v;
}

// Rows of a few runs each, most of them the row above with one change.
std::vector<std::uint8_t> chart_like(std::size_t row, std::size_t rows) {
  std::mt19937 random(5);
  std::vector<std::uint8_t> v(row * rows, 0);
  for (std::size_t y = 0; y < rows; ++y) {
    std::uint8_t* r = v.data() + y * row;
    if (y > 0) std::copy(r - row, r, r);
    r[random() % row] = static_cast<std::uint8_t>(random());
    if (y % 7 == 0) std::fill(r + row / 3, r + row / 2, static_cast<std::uint8_t>(y));
  }
  return v;
}

// Byte k as often as the k-th Fibonacci number, each after a separator so
// that nothing repeats: Huffman's tree for these counts is deeper than
// deflate's 15 bits.
std::vector<std::uint8_t> fibonacci_counts() {
  std::vector<std::uint32_t> counts = {1, 2};  // with the block's end, 19 levels deep
  while (counts.size() < 18)
    counts.push_back(counts[counts.size() - 1] + counts[counts.size() - 2]);
  std::vector<std::uint8_t> v;
  for (bool more = true; more;) {
    more = false;
    for (std::size_t k = 0; k < counts.size(); ++k) {
      if (counts[k] == 0) continue;
      --counts[k];
      v.push_back(static_cast<std::uint8_t>(k + 1));
      v.push_back(0);
      more = true;
    }
  }
  return v;
}

TEST(RowDeflate, every_stream_inflates_to_its_bytes) {
  const std::vector<Case> cases = {
      {"nothing", {}, 321},
      {"one byte", {7}, 1},
      {"one blank row", std::vector<std::uint8_t>(321, 0), 321},
      {"a blank screen", std::vector<std::uint8_t>(321 * 480, 0), 321},
      {"noise of every byte value", random_bytes(321 * 150, 256, 1), 321},
      {"noise of four values, as a four-colour picture", random_bytes(50000, 4, 2), 100},
      {"rows that repeat with changes", chart_like(321, 480), 321},
      {"rows of one byte, no row distance", chart_like(1, 5000), 1},
      {"rows beyond the window", chart_like(40000, 3), 40000},
      {"counts too skewed for 15-bit codes", fibonacci_counts(), 1},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> stream = deflated(c.data, c.row);
    ASSERT_FALSE(stream.empty()) << c.name;
    EXPECT_EQ(inflated(stream, c.data.size()), c.data) << c.name;
  }
}

TEST(RowDeflate, a_screen_of_runs_and_repeated_rows_shrinks_to_a_fraction) {
  const std::vector<std::uint8_t> screen = chart_like(321, 480);
  EXPECT_LT(deflated(screen, 321).size(), screen.size() / 20);
}

}  // namespace
}  // namespace pmdc
