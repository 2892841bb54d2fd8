#include "platform/screen/sdl_library.h"

#include <dlfcn.h>

#include <optional>

namespace pmdc::screen {
namespace {

// The soname of SDL 2, which keeps its ABI across minor versions.
constexpr const char* SDL_SONAME = "libSDL2-2.0.so.0";

template <typename Function>
bool bind(void* handle, const char* name, Function& slot, std::string& missing) {
  slot = reinterpret_cast<Function>(dlsym(handle, name));
  if (!slot && missing.empty()) missing = name;
  return slot != nullptr;
}

std::optional<SdlLibrary> load(std::string& error) {
  // Never closed: SDL keeps state for the life of the process.
  void* handle = dlopen(SDL_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = std::string("cannot load SDL2 (") + (reason ? reason : SDL_SONAME) + ")";
    return std::nullopt;
  }
  SdlLibrary sdl;
  std::string missing;
  bool ok = true;
  ok = bind(handle, "SDL_CreateRenderer", sdl.CreateRenderer, missing) && ok;
  ok = bind(handle, "SDL_CreateTexture", sdl.CreateTexture, missing) && ok;
  ok = bind(handle, "SDL_CreateWindow", sdl.CreateWindow, missing) && ok;
  ok = bind(handle, "SDL_DestroyRenderer", sdl.DestroyRenderer, missing) && ok;
  ok = bind(handle, "SDL_DestroyTexture", sdl.DestroyTexture, missing) && ok;
  ok = bind(handle, "SDL_DestroyWindow", sdl.DestroyWindow, missing) && ok;
  ok = bind(handle, "SDL_GetCurrentVideoDriver", sdl.GetCurrentVideoDriver, missing) && ok;
  ok = bind(handle, "SDL_GetError", sdl.GetError, missing) && ok;
  ok = bind(handle, "SDL_InitSubSystem", sdl.InitSubSystem, missing) && ok;
  ok = bind(handle, "SDL_PollEvent", sdl.PollEvent, missing) && ok;
  ok = bind(handle, "SDL_QuitSubSystem", sdl.QuitSubSystem, missing) && ok;
  ok = bind(handle, "SDL_RenderClear", sdl.RenderClear, missing) && ok;
  ok = bind(handle, "SDL_RenderCopy", sdl.RenderCopy, missing) && ok;
  ok = bind(handle, "SDL_RenderPresent", sdl.RenderPresent, missing) && ok;
  ok = bind(handle, "SDL_RenderSetIntegerScale", sdl.RenderSetIntegerScale, missing) && ok;
  ok = bind(handle, "SDL_RenderSetLogicalSize", sdl.RenderSetLogicalSize, missing) && ok;
  ok = bind(handle, "SDL_SetHint", sdl.SetHint, missing) && ok;
  ok = bind(handle, "SDL_SetRenderDrawColor", sdl.SetRenderDrawColor, missing) && ok;
  ok = bind(handle, "SDL_SetTextureScaleMode", sdl.SetTextureScaleMode, missing) && ok;
  ok = bind(handle, "SDL_SetWindowMinimumSize", sdl.SetWindowMinimumSize, missing) && ok;
  ok = bind(handle, "SDL_SetWindowTitle", sdl.SetWindowTitle, missing) && ok;
  ok = bind(handle, "SDL_StartTextInput", sdl.StartTextInput, missing) && ok;
  ok = bind(handle, "SDL_StopTextInput", sdl.StopTextInput, missing) && ok;
  ok = bind(handle, "SDL_UpdateTexture", sdl.UpdateTexture, missing) && ok;
  ok = bind(handle, "SDL_WaitEventTimeout", sdl.WaitEventTimeout, missing) && ok;
  if (!ok) {
    error = std::string("cannot load SDL2 (") + SDL_SONAME + " lacks " + missing + ")";
    return std::nullopt;
  }
  return sdl;
}

struct Loaded {
  std::optional<SdlLibrary> library;
  std::string error;
};

const Loaded& loaded() {
  static const Loaded once = [] {
    Loaded result;
    result.library = load(result.error);
    return result;
  }();
  return once;
}

}  // namespace

const SdlLibrary* sdl_library(std::string& error) {
  const Loaded& state = loaded();
  if (!state.library) {
    error = state.error;
    return nullptr;
  }
  return &*state.library;
}

}  // namespace pmdc::screen
