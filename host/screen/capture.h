// The adapter's picture as a frame: planar pixels and what each colour
// index shows through the attribute palette and the DAC right now.
#pragma once

#include "host/screen/frame.h"
#include "pc/vga/adapter.h"

namespace pmdc::screen {

Frame capture(const vga::Adapter& adapter);

// The picture shrunk to out_width x out_height: what downsample(capture(
// adapter), out_width, out_height) gives, read from the planes where they
// lie. A terminal's cells need a few thousand pixels of the 307,200, and a
// frame of the whole screen would be touched page by page for them.
Frame capture_shrunk(const vga::Adapter& adapter, int out_width, int out_height);

}  // namespace pmdc::screen
