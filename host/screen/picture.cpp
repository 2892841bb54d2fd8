#include "host/screen/picture.h"

#include "host/screen/capture.h"

namespace pmdc::screen {

int Picture::width() const {
  return frame_ ? frame_->width : SCREEN_WIDTH;
}

int Picture::height() const {
  return frame_ ? frame_->height : SCREEN_HEIGHT;
}

Frame Picture::shrunk(int out_width, int out_height) const {
  if (frame_) return downsample(*frame_, out_width, out_height);
  return capture_shrunk(*adapter_, out_width, out_height);
}

const Frame& Picture::whole() const {
  if (frame_) return *frame_;
  if (!captured_) captured_ = capture(*adapter_);
  return *captured_;
}

}  // namespace pmdc::screen
