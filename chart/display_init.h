// Opening graphics mode for the chart, with its palette and raster state.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bgi/bgi.h"
#include "raster/GRAPHICS.h"

namespace pmdc {

// Bytes 0..15: attribute palette; 16..63: sixteen red, green, blue triples.
extern const std::array<std::uint8_t, 64> PALETTES;

// Stops the run (exit code 1, no message) when graphics cannot be entered.
void RESETDISPLAYPARAMETERS(Bgi& bgi, GRAPHICS::Raster& raster);

}  // namespace pmdc
