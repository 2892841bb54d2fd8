// Graphics mode for the chart: the linked-in driver, 640 x 480 in 16
// colours, the starting raster state and the chart palette.
#include "chart/display_init.h"

namespace pmdc {

// Colours 0..7 a dark set at intensity 16, 8..15 the same hues at full
// intensity; colours 8..15 show DAC entries 16..23.
const std::array<std::uint8_t, 64> PALETTES = {
    0,  1,  2,  3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23,  // attribute palette
    0,  0,  0,                                                  // black
    16, 0,  0,                                                  // dark red
    0,  16, 0,                                                  // dark green
    0,  0,  16,                                                 // dark blue
    0,  16, 16,                                                 // dark cyan
    16, 0,  16,                                                 // dark magenta
    16, 16, 0,                                                  // dark yellow
    16, 8,  0,                                                  // dark orange
    63, 0,  0,                                                  // red
    0,  63, 0,                                                  // green
    0,  0,  63,                                                 // blue
    0,  63, 63,                                                 // cyan
    63, 0,  63,                                                 // magenta
    63, 63, 0,                                                  // yellow
    63, 32, 0,                                                  // orange
    63, 63, 63,                                                 // white
};

namespace {

void RESETPALETTES(GRAPHICS::Raster& raster) {
  // 17 bytes: byte 16, the red of black, doubles as the border colour.
  raster.EGAPALETTE(&PALETTES[0]);
  raster.WRITEPALETTE(16, 0, &PALETTES[16]);
  raster.WRITEPALETTE(8, 16, &PALETTES[40]);
}

}  // namespace

bool RESETDISPLAYPARAMETERS(Bgi& bgi, GRAPHICS::Raster& raster) {
  if (bgi.RegisterBGIdriver(EGAVGADRIVERPROC) < 0) return false;
  std::int16_t GRAPHDRIVER = VGA;
  std::int16_t GRAPHMODE = VGAHi;
  bgi.InitGraph(GRAPHDRIVER, GRAPHMODE, "");
  if (bgi.GraphResult() != grOk) return false;
  raster.SETPIXELFUNCT(GRAPHICS::FUNCTIONREP);
  raster.SETBITPATTERN(0xFFFF);
  raster.SETPIXELCOLOR(7);
  RESETPALETTES(raster);
  return true;
}

}  // namespace pmdc
