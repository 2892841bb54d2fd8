// The display follows the graphics mode: it opens when graphics starts
// (graphics cannot start when it cannot be shown) and closes when it ends.
#pragma once

#include "host/screen/display.h"
#include "pc/bgi/bgi.h"
#include "pc/vga/adapter.h"

namespace pmdc {

class DisplayDuringGraphics final : public GraphicsModeListener {
 public:
  DisplayDuringGraphics(Display& display, const vga::Adapter& adapter)
      : display_(display), adapter_(adapter) {}

  bool entering_graphics() override;
  void left_graphics() override;

 private:
  Display& display_;
  const vga::Adapter& adapter_;
};

}  // namespace pmdc
