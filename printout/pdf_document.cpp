#include "printout/pdf_document.h"

#include <array>
#include <cstring>
#include <new>

#include "host/printer/cairo_library.h"

namespace pmdc {

namespace {

using printer::CairoLibrary;

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;  // cairo is C: nothing may be thrown through it
  }
  return CAIRO_STATUS_SUCCESS;
}

// The picture as cairo's 32-bit pixels, nullptr when cairo has no memory.
cairo_surface_t* picture(const CairoLibrary& c, const PageImage& image) {
  cairo_surface_t* surface = c.image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  if (c.surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  c.surface_flush(surface);
  unsigned char* data = c.image_surface_get_data(surface);
  const int stride = c.image_surface_get_stride(surface);
  // Each palette entry as cairo's pixel once, not put together for every pixel.
  std::array<std::uint32_t, 256> pixel_of{};
  for (std::size_t i = 0; i < image.palette.size() && i < pixel_of.size(); ++i) {
    const Rgb colour = image.palette[i];
    pixel_of[i] = (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | colour.b;
  }
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* index = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) row[x] = pixel_of[index[x]];
  }
  c.surface_mark_dirty(surface);
  return surface;
}

// Paints the page; the first failure cairo met, or success.
cairo_status_t paint(const CairoLibrary& c, cairo_surface_t* pdf, const PdfPage& page) {
  cairo_surface_t* image = picture(c, page.image);
  cairo_t* cr = c.create(pdf);
  const Placement& at = page.placement;
  c.translate(cr, at.left_pt, at.top_pt);
  c.scale(cr, at.width_pt / page.image.width, at.height_pt / page.image.height);
  c.set_source_surface(cr, image, 0, 0);
  // Nearest neighbour: cairo then marks the image /Interpolate false, and
  // readers draw each pixel as a sharp square.
  c.pattern_set_filter(c.get_source(cr), CAIRO_FILTER_NEAREST);
  c.paint(cr);
  c.show_page(cr);
  cairo_status_t status = c.status(cr);
  if (status == CAIRO_STATUS_SUCCESS) status = c.surface_status(image);
  c.destroy(cr);
  c.surface_destroy(image);
  return status;
}

}  // namespace

Result<std::vector<std::uint8_t>> pdf_document(const PdfPage& page) {
  const Result<const CairoLibrary*> library = printer::cairo_library();
  if (!library) return Failure{"could not be printed as a PDF: " + library.error() + "."};
  const CairoLibrary* c = *library;
  std::vector<std::uint8_t> bytes;
  cairo_surface_t* pdf =
      c->pdf_surface_create_for_stream(append, &bytes, page.paper.width_pt, page.paper.height_pt);
  c->pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_TITLE, document_text(page.title).c_str());
  c->pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, "pmdc");
  // Without a date of ours cairo writes the time of the run.
  if (!page.creation_date.empty()) {
    c->pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATE_DATE, page.creation_date.c_str());
  }
  cairo_status_t status = c->surface_status(pdf);
  if (status == CAIRO_STATUS_SUCCESS) status = paint(*c, pdf, page);
  c->surface_finish(pdf);
  if (status == CAIRO_STATUS_SUCCESS) status = c->surface_status(pdf);
  c->surface_destroy(pdf);
  if (status != CAIRO_STATUS_SUCCESS) {
    return Failure{std::string("could not be printed as a PDF: ") + c->status_to_string(status) +
                   "."};
  }
  return bytes;
}

}  // namespace pmdc
