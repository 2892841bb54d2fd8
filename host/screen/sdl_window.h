// The SDL2 window: shows frames scaled by whole factors without smoothing
// and turns its keyboard into DOS codes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "common/result.h"
#include "host/screen/display.h"
#include "host/screen/frame.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pmdc::screen {

class SdlWindow {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow();

  // A resizable window of width x height logical pixels, or the reason
  // none can be opened.
  Status open(const std::string& title, int width, int height);
  // After a failed open: whether a display server was named (DISPLAY,
  // WAYLAND_DISPLAY) and could not be reached.
  bool display_named() const { return display_named_; }
  void close();
  bool is_open() const { return window_ != nullptr; }

  // Uploads the frame and shows it.
  void show(const Frame& frame);

  // Handles the window's events for up to timeout_ms (returning at the
  // first), appending the DOS codes of keys and the pointer's moves to
  // events. False once the window has been asked to close.
  bool pump(int timeout_ms, std::deque<WindowEvent>& events);
  // The descriptor the window's events arrive on, or -1 (then pump
  // waits for them itself).
  int event_fd() const { return event_fd_; }
  void set_title(const std::string& title);
  bool close_requested() const { return close_requested_; }

 private:
  void redraw();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  int event_fd_ = -1;
  vga::Rgb8 border_{};
  bool close_requested_ = false;
  bool video_started_ = false;
  bool display_named_ = false;
};

}  // namespace pmdc::screen
