// Our own small graphics library: mode set-up, text in the 8 x 8 font,
// pixel read-back and closing, on the adapter model.
//
// CONTRACT (used by chart/, printout/ and app/): these names and
// signatures stay.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/vga/adapter.h"

namespace pmdc {

inline constexpr std::int16_t VGA = 9;
inline constexpr std::int16_t VGAHi = 2;
inline constexpr std::int16_t grOk = 0;
inline constexpr std::int16_t grNotDetected = -2;
inline constexpr std::int16_t grFileNotFound = -3;
inline constexpr std::int16_t grInvalidDriver = -4;
inline constexpr std::int16_t grInvalidMode = -10;

// The linked-in driver whose address RegisterBGIdriver takes.
extern const unsigned char EGAVGADRIVERPROC[];

// Told when graphics starts and ends, so that whoever shows the picture can
// open and close. Graphics cannot start when entering_graphics says no.
class GraphicsModeListener {
 public:
  virtual ~GraphicsModeListener() = default;
  virtual bool entering_graphics() = 0;
  virtual void left_graphics() = 0;
};

class Bgi {
 public:
  // Without a listener graphics always starts and nobody is told.
  explicit Bgi(vga::Adapter& adapter, GraphicsModeListener* listener = nullptr);

  std::int16_t RegisterBGIdriver(const void* driver);
  void InitGraph(std::int16_t& GRAPHDRIVER, std::int16_t& GRAPHMODE, std::string_view path);
  std::int16_t GraphResult();  // reading it resets it to grOk, as the library does
  void SetColor(std::uint16_t color);
  void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);
  // Inline: a printout reads every pixel of the screen through it.
  std::uint16_t GetPixel(std::int16_t x, std::int16_t y) {
    if (!vga::on_screen(x, y)) return 0;
    return adapter_.pixel(x, y);
  }
  void CloseGraph();

  bool in_graphics() const;
  std::uint16_t color() const;
  vga::Adapter& adapter() { return adapter_; }

 private:
  void load_default_palette();

  vga::Adapter& adapter_;
  GraphicsModeListener* listener_ = nullptr;
  bool driver_registered_ = false;
  bool in_graphics_ = false;
  std::int16_t result_ = grOk;
  std::uint16_t color_ = 15;
};

}  // namespace pmdc
