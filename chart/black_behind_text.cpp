// Blanks the block a text is about to be written over.
#include "chart/black_behind_text.h"

namespace pmdc {

void BLACKBEHINDTEXT(GRAPHICS::Raster& raster, std::uint16_t X, std::uint16_t Y, std::uint16_t H,
                     std::uint16_t V) {
  raster.SETPIXELCOLOR(0);
  raster.DRAWRECTANGLE(X, Y, static_cast<std::uint16_t>(X + H), static_cast<std::uint16_t>(Y + V));
}

}  // namespace pmdc
