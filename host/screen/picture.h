// What the terminal preview draws from: a frame, or the adapter's picture
// read where it lies, so that character cells never need a copy of the
// whole screen.
#pragma once

#include <optional>

#include "host/screen/frame.h"
#include "pc/vga/adapter.h"

namespace pmdc::screen {

class Picture {
 public:
  // Refers to the frame or the adapter, which must outlive the picture.
  Picture(const Frame& frame) : frame_(&frame) {}
  explicit Picture(const vga::Adapter& adapter) : adapter_(&adapter) {}

  int width() const;
  int height() const;
  // What downsample() makes of the whole picture.
  Frame shrunk(int out_width, int out_height) const;
  // The whole picture: the frame, or the adapter's taken on first use.
  const Frame& whole() const;

 private:
  const Frame* frame_ = nullptr;
  const vga::Adapter* adapter_ = nullptr;
  mutable std::optional<Frame> captured_;
};

}  // namespace pmdc::screen
