#include "host/printer/cairo_library.h"

#include "host/run_time_library.h"

namespace pmdc::printer {

Result<CairoLibrary> load_cairo(const char* soname) {
  RunTimeLibrary lib("cairo", soname);
  if (Status opened = lib.open(); !opened) return Failure{opened.error()};
  CairoLibrary c;
  lib.bind("cairo_create", c.create);
  lib.bind("cairo_destroy", c.destroy);
  lib.bind("cairo_get_source", c.get_source);
  lib.bind("cairo_image_surface_create", c.image_surface_create);
  lib.bind("cairo_image_surface_get_data", c.image_surface_get_data);
  lib.bind("cairo_image_surface_get_stride", c.image_surface_get_stride);
  lib.bind("cairo_paint", c.paint);
  lib.bind("cairo_pattern_set_filter", c.pattern_set_filter);
  lib.bind("cairo_pdf_surface_create_for_stream", c.pdf_surface_create_for_stream);
  lib.bind("cairo_pdf_surface_set_metadata", c.pdf_surface_set_metadata);
  lib.bind("cairo_scale", c.scale);
  lib.bind("cairo_set_source_surface", c.set_source_surface);
  lib.bind("cairo_show_page", c.show_page);
  lib.bind("cairo_status", c.status);
  lib.bind("cairo_status_to_string", c.status_to_string);
  lib.bind("cairo_surface_destroy", c.surface_destroy);
  lib.bind("cairo_surface_finish", c.surface_finish);
  lib.bind("cairo_surface_flush", c.surface_flush);
  lib.bind("cairo_surface_mark_dirty", c.surface_mark_dirty);
  lib.bind("cairo_surface_status", c.surface_status);
  lib.bind("cairo_translate", c.translate);
  if (Status complete = lib.complete(); !complete) return Failure{complete.error()};
  return c;
}

Result<const CairoLibrary*> cairo_library() {
  return load_once<CairoLibrary>([] { return load_cairo(CAIRO_SONAME); });
}

}  // namespace pmdc::printer
