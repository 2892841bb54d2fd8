// Opening graphics mode for the chart, with its palette and raster state.
#pragma once

#include <array>
#include <cstdint>

#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc {

// Bytes 0..15: attribute palette; 16..63: sixteen red, green, blue triples.
extern const std::array<std::uint8_t, 64> PALETTES;

// False, with nothing set, when graphics cannot be entered: the run then
// stops with exit code 1 and no message.
[[nodiscard]] bool RESETDISPLAYPARAMETERS(Bgi& bgi, GRAPHICS::Raster& raster);

}  // namespace pmdc
