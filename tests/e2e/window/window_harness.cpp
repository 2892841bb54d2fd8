// A window on an adapter filled by hand, for the tests that run under Xvfb:
// writes the picture as a PNG, opens the display PMDC_DISPLAY names, and
// prints every key its key source supplies as decimal DOS codes, one a line.
//   window_harness PNG [TITLE]
// The key 'r' repaints a band in colour 12, to show the window follows the
// picture; "end" is printed when the keys end (the window was closed).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/png/png_writer.h"
#include "host/screen/capture.h"
#include "host/screen/key_source.h"
#include "host/screen/presenters.h"
#include "pc/vga/adapter.h"
#include "tests/support/scripted_console.h"

namespace {

using pmdc::vga::Adapter;

void gc(Adapter& a, std::uint8_t index, std::uint8_t value) {
  a.out8(pmdc::vga::GC_INDEX, index);
  a.out8(pmdc::vga::GC_DATA, value);
}

// One pixel in colour c through Set/Reset, as a driver would draw it.
void plot(Adapter& a, int x, int y, std::uint8_t c) {
  const auto offset = static_cast<std::uint16_t>(y * 80 + x / 8);
  gc(a, 0x00, c);
  gc(a, 0x01, 0x0F);
  gc(a, 0x08, static_cast<std::uint8_t>(0x80 >> (x % 8)));
  a.read(offset);
  a.write(offset, 0xFF);
}

void fill(Adapter& a, int x0, int y0, int x1, int y1, std::uint8_t c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) plot(a, x, y, c);
}

// Colours that differ in every channel, so a swapped or blurred channel shows.
void load_palette(Adapter& a) {
  std::uint8_t table[17];
  for (int i = 0; i < 16; ++i) table[i] = static_cast<std::uint8_t>(i < 8 ? i : i + 8);
  table[16] = 0;
  a.bios_set_all_palette(table);
  a.out8(pmdc::vga::DAC_WRITE_INDEX, 0);
  for (int e = 0; e < 24; ++e) {
    const int i = e < 8 ? e : e - 8;
    a.out8(pmdc::vga::DAC_DATA, static_cast<std::uint8_t>((i * 4) & 63));
    a.out8(pmdc::vga::DAC_DATA, static_cast<std::uint8_t>((63 - i * 3) & 63));
    a.out8(pmdc::vga::DAC_DATA, static_cast<std::uint8_t>((i * 11) % 64));
  }
}

void draw(Adapter& a) {
  for (int c = 0; c < 16; ++c) fill(a, c * 40, 0, c * 40 + 40, 100, static_cast<std::uint8_t>(c));
  for (int x = 0; x < 640; ++x) plot(a, x, 200, 15);  // one-pixel lines
  for (int y = 100; y < 480; ++y) plot(a, 321, y, 9);
  for (int i = 0; i < 280; ++i) plot(a, 20 + i, 120 + i, 13);
  for (int x = 0; x < 640; x += 2) plot(a, x, 479, 11);  // every other pixel
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_harness PNG [TITLE]\n");
    return 2;
  }
  Adapter adapter;
  adapter.bios_set_mode(pmdc::vga::MODE_640X480X16);
  load_palette(adapter);
  draw(adapter);
  if (const pmdc::Status written = pmdc::write_screenshot_png(adapter, argv[1]); !written) {
    std::fprintf(stderr, "%s\n", written.error().c_str());
    return 2;
  }

  pmdc::DisplaySettings settings;
  const char* display_name = std::getenv("PMDC_DISPLAY");
  settings.display = display_name ? display_name : "auto";
  pmdc::Result<std::unique_ptr<pmdc::Display>> made = pmdc::make_display(settings);
  if (!made) {
    std::fprintf(stderr, "%s\n", made.error().c_str());
    return 2;
  }
  pmdc::Display* const display = made->get();
  display->set_title(argc > 2 ? argv[2] : "pmdc harness");
  if (!display->open()) return 1;
  std::printf("open %s\n", display->takes_text() ? "text" : "no-text");
  std::fflush(stdout);
  pmdc::ScriptedConsole console;  // no keys of its own: its input has ended
  pmdc::ConsoleAndWindowKeys keys(console, *display);
  std::uint64_t shown = 0;
  bool any_shown = false;
  while (true) {
    // The same duty as the program's key wait: a new frame when the picture changed.
    if (!any_shown || adapter.picture_version() != shown) {
      display->show(pmdc::screen::capture(adapter));
      shown = adapter.picture_version();
      any_shown = true;
    }
    const pmdc::KeyEvent k = keys.next(display->refresh_ms());
    if (k.kind == pmdc::KeyEvent::Kind::end) break;
    if (k.kind != pmdc::KeyEvent::Kind::key) continue;
    for (const std::uint8_t code : pmdc::dos_codes(k.key)) std::printf("%d\n", code);
    std::fflush(stdout);
    if (!k.key.extended && k.key.code == 'r') fill(adapter, 0, 300, 640, 340, 12);
  }
  std::printf("end\n");
  display->close();
  return 0;
}
