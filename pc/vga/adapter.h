// Software model of the VGA adapter and its video BIOS: planes, latches,
// graphics controller, sequencer (with the 256-colour card's extended bank
// registers), Miscellaneous Output, attribute palette, DAC, Input Status 1
// and the 256-colour linear memory behind the 64 KiB window.
//
// CONTRACT (shared by pc/raster, pc/bgi, host/png, host/screen and app/):
// the public members below keep these names and meanings. The private
// representation, and making the hot members inline, are this unit's own.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "pc/vga/attribute_controller.h"
#include "pc/vga/dac.h"
#include "pc/vga/geometry.h"
#include "pc/vga/graphics_controller.h"
#include "pc/vga/misc_output.h"
#include "pc/vga/plane_word.h"
#include "pc/vga/ports.h"
#include "pc/vga/sequencer.h"
#include "pc/vga/write_rule.h"

namespace pmdc::vga {

class MaskedFill;

// Input Status 1 bit 3 is set during the last RETRACE_TICKS ticks of every
// RETRACE_PERIOD_TICKS: a frame seen as a number of status polls. A tick
// source that has not moved since the last read counts as one tick on.
inline constexpr std::uint64_t RETRACE_PERIOD_TICKS = 16;
inline constexpr std::uint64_t RETRACE_TICKS = 4;

struct PortAccess {
  enum class Kind { out8, out16, in8 };
  Kind kind;
  std::uint16_t port;
  std::uint16_t value;  // value written, or value read for in8
};

class Adapter {
 public:
  // The tick source drives the retrace bit of Input Status 1; by default an
  // internal counter advanced by every read of the port, so waits always end.
  using TickSource = std::function<std::uint64_t()>;
  Adapter();
  explicit Adapter(TickSource ticks);

  // --- CPU side: ports and the window at segment A000h -------------------
  [[gnu::always_inline]] void out8(std::uint16_t port, std::uint8_t value) {
    if (recording_) [[unlikely]]
      log_access(PortAccess::Kind::out8, port, value);
    port_write(port, value);
  }
  // low byte to port, high byte to port+1
  [[gnu::always_inline]] void out16(std::uint16_t port, std::uint16_t value) {
    if (recording_) [[unlikely]]
      log_access(PortAccess::Kind::out16, port, value);
    port_write(port, static_cast<std::uint8_t>(value));
    port_write(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
  }
  // out16 of each value in turn, the log tested once for them all: with
  // constant indexes the whole sequence folds into the registers' stores.
  template <std::size_t N>
  [[gnu::always_inline]] void out16_each(std::uint16_t port,
                                         const std::array<std::uint16_t, N>& values) {
    if (recording_) [[unlikely]] {
      for (const std::uint16_t v : values) out16(port, v);
      return;
    }
    for (const std::uint16_t v : values) {
      port_write(port, static_cast<std::uint8_t>(v));
      port_write(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(v >> 8));
    }
  }
  std::uint8_t in8(std::uint16_t port);

  // loads the latches (planar modes)
  [[gnu::always_inline]] std::uint8_t read(std::uint16_t offset) {
    if (mode_ == MODE_640X480X256) return linear_[read_base_ + offset];
    latches_ = planes_[offset];
    if (gc_.read_mode == 0) return lane(latches_, gc_.read_map);
    return color_compare_read(gc_, latches_);
  }
  // the write rule of the current mode
  [[gnu::always_inline]] void write(std::uint16_t offset, std::uint8_t value) {
    memory_changed_ = true;
    if (mode_ == MODE_640X480X256) {
      linear_[write_base_ + offset] = value;
      return;
    }
    planes_blank_ = false;
    planes_[offset] =
        store_planes(planes_[offset], write_planes(gc_, latches_, value), seq_.map_mask);
  }
  // two byte writes, low byte first
  [[gnu::always_inline]] void write16(std::uint16_t offset, std::uint16_t value) {
    write(offset, static_cast<std::uint8_t>(value));
    write(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
  }
  // The CPU's string instructions on the window, done in one call: the same
  // byte accesses, in the same order, as the loop of single ones. Offsets
  // wrap at 64 KiB.
  // REP MOVSB from memory into the window: count writes from offset upwards.
  void write_string(std::uint16_t offset, const std::uint8_t* src, std::uint32_t count);
  // REP MOVSB from the window into memory: count reads from offset upwards.
  void read_string(std::uint16_t offset, std::uint8_t* dst, std::uint32_t count);
  // REP MOVSB within the window: read src, write the byte read to dst, both
  // moving up (down with the direction flag set). With dst == src every byte
  // is read and written in place.
  void move_string(std::uint16_t dst, std::uint16_t src, std::uint32_t count,
                   bool downwards = false);
  // REP STOSW: count write16 of value from offset upwards, nothing read.
  void store_string16(std::uint16_t offset, std::uint16_t value, std::uint32_t count);

  // --- video BIOS ------------------------------------------------------------
  // INT 10h AH=00h. Every mode set clears the planes, the latches and the
  // 256-colour memory and loads the defaults: graphics controller all 0 but
  // Miscellaneous 05h, Color Don't Care 0Fh, Bit Mask FFh; Map Mask 0Fh;
  // extended registers disabled, F6h and F9h 0. Planar and text modes: the
  // palette 00-05h, 14h, 07h, 38h-3Fh, overscan 0, DAC entries 0-63 the
  // 64 colours of the 6-bit rgbRGB code (primary bits 2/3, secondary 1/3 of
  // full intensity), the rest black; Misc E3h (text 67h). MODE_640X480X256:
  // identity palette, DAC 0-15 the 16 default colours, Misc C3h, so bank 0.
  void bios_set_mode(std::uint8_t mode);
  void bios_set_all_palette(const std::uint8_t* table);  // INT 10h AX=1002h: 17 bytes
  std::uint8_t mode() const { return mode_; }

  // --- inspection, for tests, presenters and the PNG writer ----------------
  std::uint8_t plane_byte(int plane, std::uint16_t offset) const {
    return lane(planes_[offset], plane & 3);
  }
  PlaneWord plane_word(std::uint16_t offset) const { return planes_[offset]; }
  // Puts a byte straight into a plane, bypassing the controller (test set-up).
  void set_plane_byte(int plane, std::uint16_t offset, std::uint8_t value);
  std::uint8_t latch(int plane) const { return lane(latches_, plane & 3); }
  std::uint8_t gc_register(std::uint8_t index) const { return gc_.read(index); }  // 00h..08h
  std::uint8_t gc_index() const { return gc_.index; }
  std::uint8_t seq_register(std::uint8_t index) const;  // incl. 06h, F6h, F9h
  std::uint8_t seq_index() const { return seq_.index; }
  std::uint8_t misc_output() const { return misc_.raw; }
  std::uint8_t attribute_palette(int index) const { return attr_.palette(index); }  // 0..15
  std::uint8_t attribute_register(std::uint8_t index) const;
  std::uint8_t overscan() const { return attr_.overscan(); }
  Rgb6 dac(int entry) const { return dac_.entries[static_cast<unsigned>(entry) & 0xFF]; }
  std::uint8_t dac_write_index() const { return dac_.write_index; }
  // bank selected by the extended registers (the one writes go to)
  std::uint8_t bank() const { return static_cast<std::uint8_t>(write_base_ >> 16); }
  std::uint8_t read_bank() const { return static_cast<std::uint8_t>(read_base_ >> 16); }
  std::uint8_t linear_byte(std::uint32_t address) const {  // 256-colour memory
    return linear_.empty() ? 0 : linear_[address % LINEAR_BYTES];
  }

  // Colour index 0..15 of a planar pixel, read straight from the planes
  // (no latches touched). In the 256-colour mode, the byte of the pixel.
  std::uint8_t pixel(int x, int y) const {
    const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
    if (mode_ == MODE_640X480X256) return linear_[(uy * BYTES_PER_LINE_256 + ux) % LINEAR_BYTES];
    const PlaneWord w = planes_[planar_offset(ux, uy) & 0xFFFF];
    const PlaneWord bits = (w >> (7 - (ux & 7))) & 0x01010101u;
    return static_cast<std::uint8_t>((bits * 0x01020408u) >> 24) & 0x0F;  // gather lanes
  }
  // The colour indexes of the whole screen, row by row, into out (which
  // holds SCREEN_WIDTH * SCREEN_HEIGHT bytes): what pixel() gives for every
  // pixel, a plane word at a time.
  void read_indexes(std::uint8_t* out) const;
  // Row y's indexes two a byte, the left pixel in the high nibble
  // (SCREEN_WIDTH / 2 bytes): a PNG's 4-bit row, read without a copy of
  // the whole screen.
  void read_row_nibbles(int y, std::uint8_t* out) const;
  // Row y's pixels whose colour index is not 0, a bit a pixel, the left
  // pixel in the high bit (SCREEN_WIDTH / 8 bytes): the four planes of a
  // byte taken together.
  void read_row_lit(int y, std::uint8_t* out) const;
  // The same for the pixels whose colour index is not colour: the four
  // planes of a byte compared with that colour's own bytes together.
  void read_row_unlike(int y, std::uint8_t colour, std::uint8_t* out) const;
  // Rows y..y+7 as SCREEN_WIDTH bytes, one a column, the top row in the
  // high bit: bit 7 - r of byte x is set where pixel (x, y + r) has a colour
  // index other than 0. What a print head of eight dots fires, turned from
  // rows into columns on whole words where the rows are on the screen.
  void read_columns_lit(int y, std::uint8_t* out) const;
  // Row y of a planar mode as its BYTES_PER_LINE plane words, left to right,
  // where they lie: a reader that walks many rows a few bytes at a time
  // (the terminal's shrink) takes them without a copy.
  const PlaneWord* plane_row(int y) const {
    return planes_.get() + planar_offset(0, static_cast<std::uint32_t>(y));
  }
  // What colour index c shows: attribute palette, then DAC, 6 bits scaled
  // to 8 as v*255/63 rounded. (256-colour mode: the DAC entry itself.)
  Rgb8 shown_color(int index) const;
  // Bumped by every change that can alter the picture, so presenters redraw
  // only when needed.
  std::uint64_t picture_version() const {
    if (memory_changed_) ++version_, memory_changed_ = false;
    return version_;
  }

  // How the host takes the fresh pages of the screen's planes for writing
  // in one request (true when it did); without one, or where it fails, a
  // store into each page takes it.
  using PageTaker = bool (*)(void* start, std::size_t bytes);
  void take_pages_with(PageTaker taker) { page_taker_ = taker; }

  void record_ports(bool on) { recording_ = on; }
  bool recording_ports() const { return recording_; }
  const std::vector<PortAccess>& port_log() const { return log_; }
  void clear_port_log() { log_.clear(); }

 private:
  friend class MaskedFill;  // the drawing step done straight on this state

  // Port decoding: which block a byte at a port belongs to. The graphics
  // controller's ports are the hot ones (bit mask changes inside lines).
  [[gnu::always_inline]] void port_write(std::uint16_t port, std::uint8_t value) {
    if (port == GC_INDEX) {
      gc_.index = value;
    } else if (port == GC_DATA) {
      gc_.write(gc_.index, value);
    } else {
      other_port_write(port, value);
    }
  }
  void other_port_write(std::uint16_t port, std::uint8_t value);
  // Out of line, so the hot port members stay small enough to inline.
  [[gnu::noinline, gnu::cold]] void log_access(PortAccess::Kind kind, std::uint16_t port,
                                               std::uint16_t value);
  void seq_data_write(std::uint8_t value);
  void attr_port_write(std::uint8_t value);
  std::uint8_t input_status_1();
  void update_banks();
  void fill_planes(std::uint32_t first, std::uint32_t words, PlaneWord even, PlaneWord odd);
  bool update_in_place(std::uint16_t offset, std::uint32_t count, std::uint16_t last);
  void reset_registers(std::uint8_t mode);
  void clear_planes();
  void take_screen_pages();

  // From calloc: a fresh mapping of zero pages the kernel hands out as they
  // are first used, so a run touches only the pages it draws on or reads,
  // and a mode set clears the planes only when something was written.
  struct Free {
    void operator()(PlaneWord* p) const { std::free(p); }
  };
  std::unique_ptr<PlaneWord[], Free> planes_{
      static_cast<PlaneWord*>(std::calloc(PLANE_BYTES, sizeof(PlaneWord)))};
  bool planes_blank_ = true;
  PlaneWord latches_ = 0;
  GraphicsController gc_;
  Sequencer seq_;
  MiscOutput misc_;
  AttributeController attr_;
  Dac dac_;
  std::uint8_t mode_ = MODE_TEXT_80X25;
  std::uint32_t read_base_ = 0;   // bank * 64 KiB
  std::uint32_t write_base_ = 0;  // bank * 64 KiB
  // Memory writes only raise a flag (cheaper than a counter on every byte);
  // the version moves on when it is next asked for.
  mutable std::uint64_t version_ = 0;
  mutable bool memory_changed_ = false;
  std::uint64_t polls_ = 0;
  std::uint64_t last_tick_ = 0;
  bool status_read_ = false;
  bool recording_ = false;
  std::vector<std::uint8_t> linear_;
  std::vector<PortAccess> log_;
  TickSource ticks_;
  PageTaker page_taker_ = nullptr;
};

}  // namespace pmdc::vga
