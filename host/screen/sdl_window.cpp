#include "host/screen/sdl_window.h"

#if __has_include(<X11/Xlib.h>)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
// Xlib's own name for its int results would hide ours from here on.
#undef Status
#define PMDC_HAVE_XLIB_HEADERS 1
#endif
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "common/environment.h"
#include "common/result.h"
#include "common/shown_text.h"
#include "host/screen/sdl_keys.h"
#include "host/screen/sdl_library.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc::screen {
namespace {

// Only called once start_video has loaded the library.
const SdlLibrary& sdl() {
  return **sdl_library();
}

void set_hints() {
  // Ctrl-C in the terminal should end the program as usual, not act as a
  // window close.
  sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Leaves the desktop's compositor and screen saver alone.
  sdl().SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  sdl().SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Measured under Xvfb from start to the chart: the default (OpenGL)
  // renderer and a GL-backed window surface took about 170 ms and made the
  // window twice; the software renderer drawing through the X server's
  // shared memory takes about 90 ms with one window. A 640 x 480 picture
  // scaled by whole steps needs nothing more. The environment still wins.
  sdl().SetHint(SDL_HINT_RENDER_DRIVER, "software");
  sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool named(const char* name) {
  return !environment(name).empty();
}

// The display servers the environment names, for a message.
std::string named_displays() {
  std::string names;
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    if (const std::string value = environment(name); !value.empty()) {
      names += (names.empty() ? "" : " or ") + std::string(name) + "=" + escaped(value);
    }
  }
  return names;
}

// The display libraries write their own complaints to standard error while
// they look for a server; what went wrong is said once, by us.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::fcntl(2, F_DUPFD_CLOEXEC, 3)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// Xlib ends the process when its connection is lost (the server ended, the
// window killed); it must not leave the terminal raw or print its own text.
extern "C" int connection_lost(void*) {
  terminal_rescue::send_held_output();
  terminal_rescue::restore();
  static const char message[] = "pmdc: the connection to the display server was lost\n";
  (void)!::write(2, message, sizeof message - 1);
  ::_exit(1);
}

void catch_lost_connection() {
  void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;  // not the X11 driver
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(::dlsym(x11, "XSetIOErrorHandler"));
  if (set) set(connection_lost);
  ::dlclose(x11);
}

#ifdef PMDC_HAVE_XLIB_HEADERS
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
XErrorHandlerFunction xlib_error_handler = nullptr;

// Each event that arrives while SDL waits makes it send a wake-up message
// to the window over a second connection. That message can reach the
// server after the window is gone, and Xlib's own handler would then end
// the process with exit code 1 after a run that ended well.
extern "C" int x_error(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return xlib_error_handler ? xlib_error_handler(display, error) : 0;
}

// Before the video starts: SDL keeps the handler it finds and puts it back
// just before it closes those connections, where the error shows.
void forgive_late_wakeups() {
  // Kept loaded for good: the library holds the handler.
  static void* const x11 = ::dlopen("libX11.so.6", RTLD_LAZY);
  if (!x11) return;
  using SetHandler = XErrorHandlerFunction (*)(XErrorHandlerFunction);
  auto set = reinterpret_cast<SetHandler>(::dlsym(x11, "XSetErrorHandler"));
  if (!set) return;
  const XErrorHandlerFunction earlier = set(x_error);
  if (earlier != x_error) xlib_error_handler = earlier;
}
// The X connection the window's events arrive on.
int event_descriptor(SDL_Window* window) {
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  if (!sdl().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return info.info.x11.display ? ConnectionNumber(info.info.x11.display) : -1;
}
#else
// Built without Xlib's headers: Xlib keeps its own handler.
void forgive_late_wakeups() {}
int event_descriptor(SDL_Window*) {
  return -1;
}
#endif

// SDL falls back to drivers that draw into memory when no display server
// answers; a window there is one nobody sees.
Status start_video() {
  // Without a display server named, probing would only make the
  // libraries complain on standard error.
  if (!named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("SDL_VIDEODRIVER")) {
    return Failure{
        "no display server to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)"};
  }
  if (const Result<const SdlLibrary*> library = sdl_library(); !library) {
    return Failure{library.error()};
  }
  set_hints();
  // With only an X display named, trying Wayland as well would only add
  // its complaints on standard error.
  if (!named("SDL_VIDEODRIVER") && !named("WAYLAND_DISPLAY"))
    sdl().SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (named("DISPLAY")) forgive_late_wakeups();
  int started = 0;
  {
    QuietStandardError quiet;
    started = sdl().InitSubSystem(SDL_INIT_VIDEO);
  }
  if (started != 0) {
    const std::string names = named_displays();
    return Failure{"cannot reach the display server" + (names.empty() ? "" : " at " + names) +
                   " (" + escaped(sdl().GetError()) + ")"};
  }
  catch_lost_connection();
  const std::string driver = sdl().GetCurrentVideoDriver() ? sdl().GetCurrentVideoDriver() : "";
  if (driver.empty() || driver == "offscreen" || driver == "dummy") {
    sdl().QuitSubSystem(SDL_INIT_VIDEO);
    const std::string names = named_displays();
    return Failure{names.empty() ? "no display server to open a window on"
                                 : "cannot reach the display server at " + names};
  }
  return {};
}

}  // namespace

SdlWindow::~SdlWindow() {
  close();
}

Status SdlWindow::open(const std::string& title, int width, int height) {
  close();
  display_named_ = false;
  if (Status started = start_video(); !started) {
    // The library is only looked at where a display server is named: loaded
    // for nothing, it doubled a terminal run's memory and start.
    display_named_ = (named("DISPLAY") || named("WAYLAND_DISPLAY")) && sdl_library().ok();
    return started;
  }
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
    Failure failure{std::string("cannot open a window: ") + sdl().GetError()};
    close();
    return failure;
  }
  sdl().SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  sdl().RenderSetLogicalSize(renderer_, width, height);
  sdl().RenderSetIntegerScale(renderer_, SDL_TRUE);
  sdl().SetWindowMinimumSize(window_, width, height);
  width_ = width;
  height_ = height;
  event_fd_ = event_descriptor(window_);
  close_requested_ = false;
  sdl().StartTextInput();
  return {};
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
  event_fd_ = -1;
  if (video_started_) sdl().QuitSubSystem(SDL_INIT_VIDEO);
  video_started_ = false;
}

void SdlWindow::show(const Frame& frame) {
  if (!texture_ || frame.width != width_ || frame.height != height_) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (sdl().LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  write_argb(frame, static_cast<std::uint32_t*>(pixels),
             static_cast<std::size_t>(pitch) / sizeof(std::uint32_t));
  sdl().UnlockTexture(texture_);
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
