#include "platform/screen/sdl_window.h"

#include <cstdlib>

#include "platform/screen/sdl_keys.h"
#include "platform/screen/sdl_library.h"

namespace pmdc::screen {
namespace {

// Only called once start_video has loaded the library.
const SdlLibrary& sdl() {
  std::string unused;
  return *sdl_library(unused);
}

void set_hints() {
  // Ctrl-C in the terminal should end the program as usual, not act as a
  // window close.
  sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Leaves the desktop's compositor and screen saver alone.
  sdl().SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  sdl().SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

// SDL falls back to drivers that draw into memory when no display server
// answers; a window there is one nobody sees.
bool start_video(std::string& error) {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  // Without a display server named, probing would only make the
  // libraries complain on standard error.
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    error = "no display server to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  if (!sdl_library(error)) return false;
  set_hints();
  // With only an X display named, trying Wayland as well would only add
  // its complaints on standard error.
  if (!set("SDL_VIDEODRIVER") && !set("WAYLAND_DISPLAY"))
    sdl().SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const char* display = std::getenv("DISPLAY");
    error = std::string("cannot reach the display server") +
            (display ? std::string(" at DISPLAY=") + display : std::string()) + " (" +
            sdl().GetError() + ")";
    return false;
  }
  const std::string driver = sdl().GetCurrentVideoDriver() ? sdl().GetCurrentVideoDriver() : "";
  if (driver.empty() || driver == "offscreen" || driver == "dummy") {
    sdl().QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display server to open a window on";
    return false;
  }
  return true;
}

}  // namespace

SdlWindow::~SdlWindow() {
  close();
}

bool SdlWindow::open(const std::string& title, int width, int height, std::string& error) {
  close();
  if (!start_video(error)) return false;
  video_started_ = true;
  window_ = sdl().CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) {
    renderer_ = sdl().CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = sdl().CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_) {
    texture_ = sdl().CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   width, height);
  }
  if (!texture_) {
    error = std::string("cannot open a window: ") + sdl().GetError();
    close();
    return false;
  }
  sdl().SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  sdl().RenderSetLogicalSize(renderer_, width, height);
  sdl().RenderSetIntegerScale(renderer_, SDL_TRUE);
  sdl().SetWindowMinimumSize(window_, width, height);
  width_ = width;
  height_ = height;
  close_requested_ = false;
  sdl().StartTextInput();
  return true;
}

void SdlWindow::close() {
  if (texture_) sdl().DestroyTexture(texture_);
  if (renderer_) sdl().DestroyRenderer(renderer_);
  if (window_) {
    sdl().StopTextInput();
    sdl().DestroyWindow(window_);
  }
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (video_started_) sdl().QuitSubSystem(SDL_INIT_VIDEO);
  video_started_ = false;
}

void SdlWindow::show(const Frame& frame) {
  if (!texture_ || frame.width != width_ || frame.height != height_) return;
  const std::vector<std::uint32_t> pixels = to_argb(frame);
  sdl().UpdateTexture(texture_, nullptr, pixels.data(), width_ * 4);
  border_ = frame.border;
  redraw();
}

void SdlWindow::redraw() {
  // The bars around a picture that does not fill the window show the
  // border colour, as the margin of a monitor would.
  sdl().SetRenderDrawColor(renderer_, border_.r, border_.g, border_.b, 255);
  sdl().RenderClear(renderer_);
  sdl().RenderCopy(renderer_, texture_, nullptr, nullptr);
  sdl().RenderPresent(renderer_);
}

bool SdlWindow::pump(int timeout_ms, std::deque<WindowEvent>& events) {
  auto code = [&events](std::uint8_t c) { events.push_back({WindowEvent::Kind::code, c}); };
  if (!window_ || close_requested_) return false;
  SDL_Event event;
  bool got = sdl().WaitEventTimeout(&event, timeout_ms) != 0;
  while (got) {
    switch (event.type) {
      case SDL_QUIT:
        close_requested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          redraw();
        break;
      case SDL_KEYDOWN:
        for (std::uint8_t c : dos_codes_for_keydown(event.key.keysym.sym, event.key.keysym.mod))
          code(c);
        break;
      case SDL_TEXTINPUT:
        for (std::uint8_t c : dos_codes_for_text(event.text.text)) code(c);
        break;
      case SDL_MOUSEMOTION:
        // With a logical size set, SDL gives the pointer in picture pixels.
        events.push_back({WindowEvent::Kind::pointer, 0, event.motion.x, event.motion.y});
        break;
      default:
        break;
    }
    if (close_requested_) return false;
    got = sdl().PollEvent(&event) != 0;
  }
  return true;
}

void SdlWindow::set_title(const std::string& title) {
  if (window_) sdl().SetWindowTitle(window_, title.c_str());
}

}  // namespace pmdc::screen
