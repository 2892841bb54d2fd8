/*
 * Loads cairo at run time and hands out a table of its functions, so the program starts even where
 * the library is absent. The first request opens the library and looks up every entry; later
 * requests reuse that one result, whether it succeeded or not. A table is only given out complete,
 * otherwise the caller gets a reason as text.
 */
#include "platform/printer/cairo_library.h"

#include <dlfcn.h>

#include <optional>

namespace pmdc::printer {
namespace {

// The cast trusts the type of the slot: dlsym returns a bare address, so a slot declared with the
// wrong signature compiles and fails only when called. Only the first missing name is kept.
template <typename Function>
void bind(void* handle, const char* name, Function& slot, std::string& missing) {
  slot = reinterpret_cast<Function>(dlsym(handle, name));
  if (!slot && missing.empty()) missing = name;
}

}  // namespace

std::optional<CairoLibrary> load_cairo(const char* name, std::string& error) {
  // Never closed: cairo keeps caches for the life of the process.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when read, so it is called once and the pointer kept.
    const char* reason = dlerror();
    error = std::string("cannot load cairo (") + (reason ? reason : name) + ")";
    return std::nullopt;
  }
  CairoLibrary c;
  std::string missing;
  bind(handle, "cairo_create", c.create, missing);
  bind(handle, "cairo_destroy", c.destroy, missing);
  bind(handle, "cairo_get_source", c.get_source, missing);
  bind(handle, "cairo_image_surface_create", c.image_surface_create, missing);
  bind(handle, "cairo_image_surface_get_data", c.image_surface_get_data, missing);
  bind(handle, "cairo_image_surface_get_stride", c.image_surface_get_stride, missing);
  bind(handle, "cairo_paint", c.paint, missing);
  bind(handle, "cairo_pattern_set_filter", c.pattern_set_filter, missing);
  bind(handle, "cairo_pdf_surface_create_for_stream", c.pdf_surface_create_for_stream, missing);
  bind(handle, "cairo_pdf_surface_set_metadata", c.pdf_surface_set_metadata, missing);
  bind(handle, "cairo_scale", c.scale, missing);
  bind(handle, "cairo_set_source_surface", c.set_source_surface, missing);
  bind(handle, "cairo_show_page", c.show_page, missing);
  bind(handle, "cairo_status", c.status, missing);
  bind(handle, "cairo_status_to_string", c.status_to_string, missing);
  bind(handle, "cairo_surface_destroy", c.surface_destroy, missing);
  bind(handle, "cairo_surface_finish", c.surface_finish, missing);
  bind(handle, "cairo_surface_flush", c.surface_flush, missing);
  bind(handle, "cairo_surface_mark_dirty", c.surface_mark_dirty, missing);
  bind(handle, "cairo_surface_status", c.surface_status, missing);
  bind(handle, "cairo_translate", c.translate, missing);
  if (!missing.empty()) {
    error = std::string("cannot load cairo (") + name + " lacks " + missing + ")";
    return std::nullopt;
  }
  return c;
}

namespace {

struct Loaded {
  std::optional<CairoLibrary> library;
  std::string error;
};

// The static is initialised once, even with several threads asking. A failed load is remembered
// too, so installing cairo during a run has no effect.
const Loaded& loaded() {
  static const Loaded once = [] {
    Loaded result;
    result.library = load_cairo(CAIRO_SONAME, result.error);
    return result;
  }();
  return once;
}

}  // namespace

// The pointer refers to the static table and stays valid until the process exits; callers must not
// delete it. On success error is left untouched.
const CairoLibrary* cairo_library(std::string& error) {
  const Loaded& state = loaded();
  if (!state.library) {
    error = state.error;
    return nullptr;
  }
  return &*state.library;
}

}  // namespace pmdc::printer
