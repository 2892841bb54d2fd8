// The screenshot writer: the picture is encoded in memory and handed whole to
// the program's one file writer, so a reader sees either the old file or the
// whole new one.
#include "host/png/png_writer.h"

#include <vector>

#include "common/shown_text.h"
#include "host/files/output_file.h"
#include "host/png/png_encoder.h"

namespace pmdc {

namespace {

constexpr int WIDTH = vga::SCREEN_WIDTH;
constexpr int HEIGHT = vga::SCREEN_HEIGHT;
constexpr int COLORS = vga::COLOUR_COUNT;

Failure reason(const std::string& path, const std::string& why) {
  return Failure{"Unable to write screenshot " + escaped(path) + ": " + why};
}

}  // namespace

std::vector<std::uint8_t> encode_screen_png(const vga::Adapter& adapter) {
  std::vector<vga::Rgb8> palette;
  for (int i = 0; i < COLORS; ++i) palette.push_back(adapter.shown_color(i));
  // Written on every run that asks for one, where the encoding was the
  // largest part of the run: the fast encoder of runs and rows.
  return encode_png(
      WIDTH, HEIGHT, palette, 0,
      [&adapter](int y, std::uint8_t* row) { adapter.read_row_nibbles(y, row); },
      PngCompression::fast);
}

Status write_screenshot_png(const vga::Adapter& adapter, const std::string& path) {
  const std::vector<std::uint8_t> bytes = encode_screen_png(adapter);
  if (bytes.empty()) return reason(path, "out of memory");

  // A screenshot lost to a power cut is made again by running the motor
  // again: no sync, which cost more than the rest of a headless run.
  OutputFile file;
  if (Status created = file.create(path, OutputFile::Sync::none); !created) {
    return reason(path, created.error());
  }
  file.write(bytes);
  if (Status closed = file.close(); !closed) return reason(path, closed.error());
  return {};
}

}  // namespace pmdc
