// Screen colours on paper: the background is the paper, white is ink, and
// every other colour keeps its hue and stands out from white paper at least
// as well as the contrast rule for graphics asks, no darker than needed.
#include "printout/paper_colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pmdc {
namespace {

// WCAG 2 relative luminance and contrast ratio, from their definitions.
double channel(int v) {
  const double c = v / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double contrast_with_white(Rgb c) {
  const double l = 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  return 1.05 / (l + 0.05);
}

std::string text(Rgb c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

TEST(PaperColours, background_is_paper_and_white_is_ink) {
  EXPECT_EQ(on_paper(Rgb{0, 0, 0}), (Rgb{255, 255, 255}));
  EXPECT_EQ(on_paper(Rgb{255, 255, 255}), (Rgb{0, 0, 0}));
}

TEST(PaperColours, every_other_colour_keeps_its_hue_and_stands_three_to_one) {
  // The 16 colours of the adapter's default palette, bright and dark.
  for (int i = 1; i < 15; ++i) {
    const int high = i & 8 ? 255 : 170, low = i & 8 ? 85 : 0;
    Rgb shown{static_cast<std::uint8_t>(i & 4 ? high : low),
              static_cast<std::uint8_t>(i & 2 ? high : low),
              static_cast<std::uint8_t>(i & 1 ? high : low)};
    if (i == 6) shown.g = 85;  // brown
    const Rgb printed = on_paper(shown);
    SCOPED_TRACE(text(shown) + " prints as " + text(printed));
    EXPECT_GE(contrast_with_white(printed), 3.0);
    if (contrast_with_white(shown) >= 3.0) {
      EXPECT_EQ(printed, shown) << "a colour that stands out already is kept";
      continue;
    }
    // Darkened by one factor for all channels: the hue stays.
    const double f = static_cast<double>(std::max({printed.r, printed.g, printed.b})) /
                     std::max({shown.r, shown.g, shown.b});
    EXPECT_NEAR(printed.r, shown.r * f, 1.0);
    EXPECT_NEAR(printed.g, shown.g * f, 1.0);
    EXPECT_NEAR(printed.b, shown.b * f, 1.0);
    // No darker than needed: two steps lighter would be below the rule.
    const auto lighter = [&](std::uint8_t v, std::uint8_t s) {
      return static_cast<std::uint8_t>(s == 0 ? 0 : std::min(255, v + 2));
    };
    const Rgb brighter{lighter(printed.r, shown.r), lighter(printed.g, shown.g),
                       lighter(printed.b, shown.b)};
    EXPECT_LT(contrast_with_white(brighter), 3.0);
  }
}

TEST(PaperColours, yellow_on_white_is_dark_enough_to_see) {
  const Rgb printed = on_paper(Rgb{255, 255, 0});
  EXPECT_LT(printed.r, 170);
  EXPECT_EQ(printed.r, printed.g);
  EXPECT_EQ(printed.b, 0);
}

}  // namespace
}  // namespace pmdc
