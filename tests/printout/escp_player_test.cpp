// The test suite's ESC/P player must stay sound on streams far longer than
// one printout: its paper position is a sum of line feeds and may not wrap.
// Fails until the player bounds its position (tests/support/escp_decoder.cpp,
// the line feed and ESC J handling): under UBSan the sum overflows a signed
// int; without it the next dots land above the top of the page.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/escp_decoder.h"

namespace {

struct LongFeed {
  const char* name;
  std::vector<std::uint8_t> feed;  // repeated 2,000,000 times
};

void PrintTo(const LongFeed& f, std::ostream* os) {
  *os << f.name;
}

class EscpPlayerLongStreams : public ::testing::TestWithParam<LongFeed> {};

TEST_P(EscpPlayerLongStreams, dots_after_a_long_feed_stay_on_the_page) {
  // Line spacing 255/216 inch, then the feed, then one column with its top dot.
  std::vector<std::uint8_t> stream = {0x1B, 0x33, 0xFF};
  for (int i = 0; i < 2000000; ++i) {
    stream.insert(stream.end(), GetParam().feed.begin(), GetParam().feed.end());
  }
  const std::vector<std::uint8_t> image = {0x1B, 0x2A, 0x04, 0x01, 0x00, 0x80};
  stream.insert(stream.end(), image.begin(), image.end());

  const auto decoded = pmdc::escp::decode(stream);
  ASSERT_TRUE(decoded.pages.empty());
  for (const auto& dot : decoded.unfinished.dots) {
    EXPECT_GE(dot.x, 0);
    EXPECT_GE(dot.y, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Feeds, EscpPlayerLongStreams,
                         ::testing::Values(LongFeed{"line_feeds", {0x0A}},
                                           LongFeed{"esc_j_255", {0x1B, 0x4A, 0xFF}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
