// cairo is loaded when the first PDF is printed, not at program start: a
// run that does not print one maps none of its libraries and keeps the
// start-up time of a run without it.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include "common/result.h"

namespace pmdc::printer {

// The cairo functions the PDF writer uses, looked up in the loaded library.
struct CairoLibrary {
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_get_source) get_source = nullptr;
  decltype(&cairo_image_surface_create) image_surface_create = nullptr;
  decltype(&cairo_image_surface_get_data) image_surface_get_data = nullptr;
  decltype(&cairo_image_surface_get_stride) image_surface_get_stride = nullptr;
  decltype(&cairo_paint) paint = nullptr;
  decltype(&cairo_pattern_set_filter) pattern_set_filter = nullptr;
  decltype(&cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream = nullptr;
  decltype(&cairo_pdf_surface_set_metadata) pdf_surface_set_metadata = nullptr;
  decltype(&cairo_scale) scale = nullptr;
  decltype(&cairo_set_source_surface) set_source_surface = nullptr;
  decltype(&cairo_show_page) show_page = nullptr;
  decltype(&cairo_status) status = nullptr;
  decltype(&cairo_status_to_string) status_to_string = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;
  decltype(&cairo_surface_finish) surface_finish = nullptr;
  decltype(&cairo_surface_flush) surface_flush = nullptr;
  decltype(&cairo_surface_mark_dirty) surface_mark_dirty = nullptr;
  decltype(&cairo_surface_status) surface_status = nullptr;
  decltype(&cairo_translate) translate = nullptr;
};

// cairo 1.x keeps this soname; the metadata call needs 1.16 or later.
inline constexpr const char* CAIRO_SONAME = "libcairo.so.2";

// Loads the library of that name, or says why it cannot.
Result<CairoLibrary> load_cairo(const char* soname);

// CAIRO_SONAME, loaded on the first call; the reason when it is not
// installed or lacks a function.
Result<const CairoLibrary*> cairo_library();

}  // namespace pmdc::printer
