// Software model of the VGA adapter and its video BIOS: planes, latches,
// graphics controller, sequencer (with the 256-colour card's extended bank
// registers), Miscellaneous Output, attribute palette, DAC, Input Status 1
// and the 256-colour linear memory behind the 64 KiB window.
//
// CONTRACT (shared by raster/, platform/bgi, platform/png, platform/screen):
// the public members below keep these names and meanings. The private
// representation, and making the hot members inline, are this unit's own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace pmdc::vga {

inline constexpr std::uint16_t GC_INDEX = 0x3CE;
inline constexpr std::uint16_t GC_DATA = 0x3CF;
inline constexpr std::uint16_t SEQ_INDEX = 0x3C4;
inline constexpr std::uint16_t SEQ_DATA = 0x3C5;
inline constexpr std::uint16_t MISC_WRITE = 0x3C2;
inline constexpr std::uint16_t MISC_READ = 0x3CC;
inline constexpr std::uint16_t DAC_WRITE_INDEX = 0x3C8;
inline constexpr std::uint16_t DAC_DATA = 0x3C9;
inline constexpr std::uint16_t INPUT_STATUS_1 = 0x3DA;

inline constexpr std::uint8_t MODE_TEXT_80X25 = 0x03;   // 80-column colour text
inline constexpr std::uint8_t MODE_640X480X16 = 0x12;   // planar graphics
inline constexpr std::uint8_t MODE_640X480X256 = 0x67;  // extended 256-colour mode

struct Rgb6 {
  std::uint8_t r = 0, g = 0, b = 0;  // 0..63
};
struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;  // 0..255
};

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
  void out8(std::uint16_t port, std::uint8_t value);
  void out16(std::uint16_t port, std::uint16_t value);  // low byte to port, high byte to port+1
  std::uint8_t in8(std::uint16_t port);
  std::uint8_t read(std::uint16_t offset);                // loads the latches (planar modes)
  void write(std::uint16_t offset, std::uint8_t value);   // the write rule of the current mode
  void write16(std::uint16_t offset, std::uint16_t value);  // two byte writes, low byte first

  // --- video BIOS ------------------------------------------------------------
  void bios_set_mode(std::uint8_t mode);                  // INT 10h AH=00h
  void bios_set_all_palette(const std::uint8_t* table);   // INT 10h AX=1002h: 17 bytes
  std::uint8_t mode() const;

  // --- inspection, for tests, presenters and the PNG writer ----------------
  std::uint8_t plane_byte(int plane, std::uint16_t offset) const;
  std::uint8_t latch(int plane) const;
  std::uint8_t gc_register(std::uint8_t index) const;    // 00h..08h
  std::uint8_t gc_index() const;
  std::uint8_t seq_register(std::uint8_t index) const;   // incl. 06h, F6h, F9h
  std::uint8_t misc_output() const;
  std::uint8_t attribute_palette(int index) const;       // 0..15
  std::uint8_t overscan() const;
  Rgb6 dac(int entry) const;                             // 0..255
  std::uint8_t dac_write_index() const;
  std::uint8_t bank() const;                             // bank selected by the extended registers
  std::uint8_t linear_byte(std::uint32_t address) const; // 256-colour memory

  // Colour index 0..15 of a planar pixel, read straight from the planes
  // (no latches touched).
  std::uint8_t pixel(int x, int y) const;
  // What colour index c shows: attribute palette, then DAC, 6 bits scaled
  // to 8 as v*255/63 rounded.
  Rgb8 shown_color(int index) const;
  // Bumped by every change that can alter the picture, so presenters redraw
  // only when needed.
  std::uint64_t picture_version() const;

  void record_ports(bool on);
  const std::vector<PortAccess>& port_log() const;
  void clear_port_log();

 private:
  // representation chosen by the implementation
};

}  // namespace pmdc::vga
