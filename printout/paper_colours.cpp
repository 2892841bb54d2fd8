/*
 * Searches for the lightest print colour that stands out enough on white, judged by the screen
 * colour's luminance.
 */
#include "printout/paper_colours.h"

#include <cmath>
#include <cstdint>

namespace pmdc {

namespace {

// The sRGB transfer curve, back to linear light.
double linear(std::uint8_t channel) {
  const double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

std::uint8_t scaled(std::uint8_t channel, int factor) {
  return static_cast<std::uint8_t>((channel * factor + 127) / 255);
}

}  // namespace

double contrast_on_paper(Rgb colour) {
  return (1.0 + 0.05) / (luminance(colour) + 0.05);
}

Rgb on_paper(Rgb shown) {
  if (shown == BLACK_INK) return PAPER_WHITE;
  if (shown == PAPER_WHITE) return BLACK_INK;
  // Factor 255 leaves the colour unchanged, so one already dark enough comes back as it is; the
  // factor then falls by one, which makes the first match the lightest.
  for (int factor = 255; factor > 0; --factor) {
    const Rgb darker{scaled(shown.r, factor), scaled(shown.g, factor), scaled(shown.b, factor)};
    if (contrast_on_paper(darker) >= LEAST_CONTRAST) return darker;
  }
  return BLACK_INK;
}

}  // namespace pmdc
