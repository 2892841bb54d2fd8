/*
 * Brings PDF pages, PNG files, screenshots and bit-image streams into one RGB form and measures
 * how one picture lies on another. render_pdf asks pdfinfo for the page size, has pdftoppm write a
 * band of page one to a temporary PPM file, and reads that back. compare_page derives scale and
 * offset from the ink boxes of both images, then samples the page once for each expected pixel.
 * White counts as bare paper throughout, so a picture is located by its non-white pixels alone.
 */
#include "tests/support/page_check.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "printout/paper_colours.h"
#include "tests/support/escp_decoder.h"

namespace pmdc::testing {

namespace {

constexpr std::uint32_t WHITE = 0xFFFFFF;

std::optional<RgbImage> read_ppm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  // Exactly one whitespace byte separates the maximum from the samples. Left unread, it would
  // shift every colour by one byte.
  in.get();
  // A maximum of 255 means one byte a sample, which the buffer size below relies on.
  if (!in || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return std::nullopt;
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()),
          static_cast<std::streamsize>(image.rgb.size()));
  // A file shorter than its header promises sets the fail state, so a truncated picture is refused
  // rather than padded with zeros.
  if (!in) return std::nullopt;
  return image;
}

// Runs a command line; its standard output, or nullopt when it failed.
std::optional<std::string> output_of(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  // Output counts only after a normal exit with code 0. A command the shell cannot find exits with
  // 127 and so gives nullopt as well.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// Makes a path one shell word. A quote inside closes the string, adds an escaped quote and opens
// it again: a'b becomes 'a'\''b'.
std::string quoted(const std::string& path) {
  std::string out = "'";
  for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Box {
  // Starts inside out, so the first ink pixel sets all four edges. Both corners are inclusive,
  // hence the + 1 wherever a width is taken.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
};

Box ink_box(const RgbImage& image) {
  Box box;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) == WHITE) continue;
      box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
      box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
    }
  }
  return box;
}

std::string hex(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", colour);
  return text;
}

}  // namespace

std::optional<RgbImage> read_png(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  // Asking for RGB before the finishing read makes libpng convert palette, grey and 16-bit files
  // to three bytes a pixel.
  png.format = PNG_FORMAT_RGB;
  RgbImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

std::optional<PngHeader> png_header(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngHeader header;
  // libpng reports an error by jumping back here, so any failure in the calls below ends in this
  // branch, which frees the structs and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return std::nullopt;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  header.width = static_cast<long>(png_get_image_width(png, info));
  header.height = static_cast<long>(png_get_image_height(png, info));
  header.color_type = png_get_color_type(png, info);
  header.bit_depth = png_get_bit_depth(png, info);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  // Only a density in metres that is equal on both axes is recorded; otherwise the field keeps its
  // 0.
  if (png_get_pHYs(png, info, &x, &y, &unit) != 0 && unit == PNG_RESOLUTION_METER && x == y) {
    header.pixels_per_metre = static_cast<long>(x);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return header;
}

Result<RenderedPage> render_pdf(const std::string& pdf, double dots_per_inch) {
  RenderedPage page;
  page.dots_per_inch = dots_per_inch;
  const std::optional<std::string> info = output_of("pdfinfo " + quoted(pdf));
  const char* size = info ? std::strstr(info->c_str(), "Page size:") : nullptr;
  // A blank in the format matches any run of blanks, so the padding pdfinfo puts before the
  // numbers does not matter. size points into info, which has to outlive it.
  if (!size ||
      std::sscanf(size, "Page size: %lf x %lf", &page.page_width_pt, &page.page_height_pt) != 2) {
    return Failure{"pdfinfo cannot read " + pdf};
  }
  // A point is 1/72 inch: a page 595 points wide at 144 dots per inch is 1190 dots across.
  const int width = static_cast<int>(std::lround(page.page_width_pt / 72 * dots_per_inch));
  const int height = static_cast<int>(std::lround(page.page_height_pt / 72 * dots_per_inch));
  // With the height of 3/5 passed below, a page 1000 dots high is rendered from row 200 to row
  // 799.
  page.band_top = height / 5;
  const std::string stem = pdf + ".render";
  std::ostringstream command;
  // Smoothing is off because compare_page wants exact colours; blended edge pixels would count as
  // differences.
  command << "pdftoppm -f 1 -l 1 -singlefile -aa no -aaVector no -r " << dots_per_inch
          << " -x 0 -y " << page.band_top << " -W " << width << " -H " << (height * 3 / 5) << " "
          << quoted(pdf) << " " << quoted(stem);
  if (!output_of(command.str())) {
    return Failure{"pdftoppm cannot render " + pdf};
  }
  std::optional<RgbImage> image = read_ppm(stem + ".ppm");
  // Removed before the result is checked, so an unreadable picture leaves no file behind either.
  std::remove((stem + ".ppm").c_str());
  if (!image) {
    return Failure{"pdftoppm wrote no page for " + pdf};
  }
  page.image = std::move(*image);
  return page;
}

RgbImage screen_on_paper(const RgbImage& screenshot) {
  RgbImage out = screenshot;
  for (std::size_t i = 0; i + 2 < out.rgb.size(); i += 3) {
    const Rgb printed = on_paper(Rgb{out.rgb[i], out.rgb[i + 1], out.rgb[i + 2]});
    out.rgb[i] = printed.r, out.rgb[i + 1] = printed.g, out.rgb[i + 2] = printed.b;
  }
  return out;
}

Result<RgbImage> dots_of(std::span<const std::uint8_t> escp_stream) {
  const escp::Decoded decoded = escp::decode(escp_stream);
  // A second page or any decoding problem fails the whole stream, so pages[0] below exists and
  // stands for all of it.
  if (decoded.pages.size() != 1 || !decoded.problems.empty()) {
    return Failure{"the bit-image stream is not one clean page"};
  }
  // Mode 4 prints 80 dots an inch across; a pass of eight pins covers 8/72 inch.
  const escp::Bitmap dots = escp::rasterize(decoded.pages[0], 640, 480, escp::X_UNITS_PER_INCH / 80,
                                            escp::Y_UNITS_PER_INCH / 72);
  RgbImage image;
  image.width = dots.width;
  image.height = dots.height;
  image.rgb.assign(static_cast<std::size_t>(dots.width) * dots.height * 3, 0xFF);
  for (int y = 0; y < dots.height; ++y) {
    for (int x = 0; x < dots.width; ++x) {
      if (!dots.at(x, y)) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * dots.width + x) * 3;
      image.rgb[i] = image.rgb[i + 1] = image.rgb[i + 2] = 0;
    }
  }
  return image;
}

Comparison compare_page(const RgbImage& page, const RgbImage& expected) {
  Comparison result;
  const Box want = ink_box(expected), got = ink_box(page);
  // found stays false and differing stays 0 here, so a caller has to look at found before reading
  // 0 as a match.
  if (want.empty() || got.empty()) return result;
  result.found = true;
  // With expected ink in columns 10 to 109 and page ink in 50 to 249, the scale is 200 / 100 = 2
  // and left is 50 - 10 * 2 = 30.
  result.scale_x = static_cast<double>(got.x1 + 1 - got.x0) / (want.x1 + 1 - want.x0);
  result.scale_y = static_cast<double>(got.y1 + 1 - got.y0) / (want.y1 + 1 - want.y0);
  result.left = got.x0 - want.x0 * result.scale_x;
  result.top = got.y0 - want.y0 * result.scale_y;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      // The half aims at the pixel's centre, away from edges where rounding could pick a
      // neighbour. In the example above, column 10 samples page column floor(30 + 10.5 * 2) = 51.
      const int px = static_cast<int>(std::floor(result.left + (x + 0.5) * result.scale_x));
      const int py = static_cast<int>(std::floor(result.top + (y + 0.5) * result.scale_y));
      const bool inside = px >= 0 && py >= 0 && px < page.width && py < page.height;
      // Outside the rendered band the page counts as white, so an inked pixel that falls there is
      // a difference, not a read out of bounds.
      const std::uint32_t seen = inside ? page.at(px, py) : WHITE;
      if (seen == expected.at(x, y)) continue;
      if (result.differing++ == 0) {
        result.first_difference = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                                  hex(expected.at(x, y)) + " expected, " + hex(seen) +
                                  " on the page";
      }
    }
  }
  return result;
}

}  // namespace pmdc::testing
