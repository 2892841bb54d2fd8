// The adapter's picture as a frame: planar pixels and what each colour
// index shows through the attribute palette and the DAC right now.
#pragma once

#include "host/screen/frame.h"
#include "pc/vga/adapter.h"

namespace pmdc::screen {

Frame capture(const vga::Adapter& adapter);

}  // namespace pmdc::screen
