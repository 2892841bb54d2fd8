// The geometry, axis scales and sampling steps of one chart drawing, and the
// routines that turn an envelope maximum into a rounded axis scale.
#pragma once

#include <cstdint>

#include "motor/motor_state.h"

#include "motor/extended.h"

namespace pmdc {

inline constexpr std::uint16_t MARGINX = 60;
inline constexpr std::uint16_t MARGINY = 40;
inline constexpr std::uint16_t STEP = 8;   // pixels from one tick to the next
inline constexpr std::uint16_t LARGE = 6;  // major tick length
inline constexpr std::uint16_t SMALL = 3;  // minor tick length

struct CHARTCONTEXT {
  std::uint16_t RANGEX = 0;  // tick intervals across
  std::uint16_t RANGEY = 0;  // tick intervals down
  std::uint16_t MINX = 0;
  std::uint16_t MAXX = 0;
  std::uint16_t MINY = 0;
  std::uint16_t MAXY = 0;

  std::uint16_t MAN1 = 0;  // current axis, bottom edge
  std::int16_t EXP1 = 0;
  double SCALEAMPS = 0;
  std::uint16_t MAN2 = 0;  // speed axis, left edge
  std::int16_t EXP2 = 0;
  double SCALERPM = 0;
  std::uint16_t MAN3 = 0;  // torque axis, top edge
  std::int16_t EXP3 = 0;
  double SCALEINOZ = 0;
  std::uint16_t MAN4 = 0;  // horsepower axis, right edge
  std::int16_t EXP4 = 0;
  double SCALEHP = 0;

  std::uint16_t STEPS = 0;  // sampling steps from MINAMPS to MAXAMPS
};

// A whole number beyond the 64-bit range, to its low 16 bits.
std::uint16_t low_word_of_wide(Extended whole);

// A real to a word as the machine stores it: nearest integer, an exact half
// to the even neighbour, then the low 16 bits. NaN and infinity give 0.
// Inline: it runs for every end point of every curve segment.
inline std::uint16_t round_to_word(Extended value) {
  if (!extended_isfinite(value)) return 0;
  // rintl rounds ties to even in the default mode, and is one instruction
  // where nearbyintl saves and restores the whole floating-point state.
  const Extended whole = extended_rint(value);
  if (extended_fabs(whole) < 0x1p62L) {
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(whole));  // modulo 65536
  }
  return low_word_of_wide(whole);
}

// Leaves 1 <= N < 10 with the input = N * 10^(E + 1). A value that is not
// a positive number (0, negative, NaN) is scaled as 1 and +infinity as the
// largest double, so every axis gets a finite, nonzero scale.
void SCALENUMBER(double& N, std::int16_t& E);
// Full scale of 13 divisions of M * 10^E each.
double SCALEHORZ(double X, std::uint16_t& M, std::int16_t& E);
// Full scale of 10 divisions of M * 10^E each.
double SCALEVERT(double Y, std::uint16_t& M, std::int16_t& E);

CHARTCONTEXT make_chart_context(const MotorState& motor);

}  // namespace pmdc
