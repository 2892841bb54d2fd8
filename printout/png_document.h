// The printed page as a PNG image, indexed colour at its resolution.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/result.h"
#include "printout/page.h"

namespace pmdc {

// Fills row y of the page with its colour indexes, one a byte.
using PageRows = std::function<void(int y, std::uint8_t* indexes)>;

// The page of width x height dots at dots_per_inch, asked for a row at a
// time: a page at printer resolution is millions of pixels. A failure's
// words read after the destination's name.
Result<std::vector<std::uint8_t>> png_document(int width, int height,
                                               const std::vector<Rgb>& palette,
                                               double dots_per_inch, const PageRows& rows);

}  // namespace pmdc
