#include "app/graphics_display.h"

namespace pmdc {

bool DisplayDuringGraphics::entering_graphics() {
  if (!display_.open()) return false;
  // A window shows something from the moment it is mapped.
  if (display_.shows_frames_at_open()) display_.picture_changed(adapter_);
  return true;
}

void DisplayDuringGraphics::left_graphics() {
  display_.close();
}

}  // namespace pmdc
