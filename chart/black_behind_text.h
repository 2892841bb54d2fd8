// Paints the block behind a text black, under the bit pattern in force.
#pragma once

#include <cstdint>

#include "pc/raster/GRAPHICS.h"

namespace pmdc {

void BLACKBEHINDTEXT(GRAPHICS::Raster& raster, std::uint16_t X, std::uint16_t Y, std::uint16_t H,
                     std::uint16_t V);

}  // namespace pmdc
