/*
 * Opens SDL 2 at run time and fills a table of function pointers that the window code calls
 * through. The loader opens the library, binds the names one after another, and checks once at the
 * end that the set is complete. sdl_library hands out a pointer to the shared table, or the reason
 * it could not be filled.
 */
#include "host/screen/sdl_library.h"

#include "host/run_time_library.h"

namespace pmdc::screen {
namespace {

// The soname of SDL 2, which keeps its ABI across minor versions.
constexpr const char* SDL_SONAME = "libSDL2-2.0.so.0";

// The table is used after lib has gone out of scope, so the library's code must stay mapped beyond
// this function.
Result<SdlLibrary> load() {
  RunTimeLibrary lib("SDL2", SDL_SONAME);
  if (Status opened = lib.open(); !opened) return Failure{opened.error()};
  SdlLibrary sdl;
  // The compiler cannot check a name string against its member, so the two must be kept in step by
  // hand.
  lib.bind("SDL_CreateRenderer", sdl.CreateRenderer);
  lib.bind("SDL_CreateTexture", sdl.CreateTexture);
  lib.bind("SDL_CreateWindow", sdl.CreateWindow);
  lib.bind("SDL_DestroyRenderer", sdl.DestroyRenderer);
  lib.bind("SDL_DestroyTexture", sdl.DestroyTexture);
  lib.bind("SDL_DestroyWindow", sdl.DestroyWindow);
  lib.bind("SDL_GetCurrentVideoDriver", sdl.GetCurrentVideoDriver);
  lib.bind("SDL_GetError", sdl.GetError);
  lib.bind("SDL_GetWindowWMInfo", sdl.GetWindowWMInfo);
  lib.bind("SDL_InitSubSystem", sdl.InitSubSystem);
  lib.bind("SDL_LockTexture", sdl.LockTexture);
  lib.bind("SDL_PollEvent", sdl.PollEvent);
  lib.bind("SDL_QuitSubSystem", sdl.QuitSubSystem);
  lib.bind("SDL_RenderClear", sdl.RenderClear);
  lib.bind("SDL_RenderCopy", sdl.RenderCopy);
  lib.bind("SDL_RenderPresent", sdl.RenderPresent);
  lib.bind("SDL_RenderSetIntegerScale", sdl.RenderSetIntegerScale);
  lib.bind("SDL_RenderSetLogicalSize", sdl.RenderSetLogicalSize);
  lib.bind("SDL_SetHint", sdl.SetHint);
  lib.bind("SDL_SetRenderDrawColor", sdl.SetRenderDrawColor);
  lib.bind("SDL_SetTextureScaleMode", sdl.SetTextureScaleMode);
  lib.bind("SDL_SetWindowMinimumSize", sdl.SetWindowMinimumSize);
  lib.bind("SDL_SetWindowTitle", sdl.SetWindowTitle);
  lib.bind("SDL_StartTextInput", sdl.StartTextInput);
  lib.bind("SDL_StopTextInput", sdl.StopTextInput);
  lib.bind("SDL_UnlockTexture", sdl.UnlockTexture);
  lib.bind("SDL_WaitEventTimeout", sdl.WaitEventTimeout);
  // The binds are not checked singly; this one test stops a table with a gap from being returned.
  if (Status complete = lib.complete(); !complete) return Failure{complete.error()};
  return sdl;
}

}  // namespace

Result<const SdlLibrary*> sdl_library() {
  return load_once<SdlLibrary>(load);
}

}  // namespace pmdc::screen
