// Axis scales: normalise the maximum, round its mantissa up to a whole
// division size and multiply back by the power of ten.
#include "chart/chart_context.h"

#include <cfloat>
#include <cmath>

#include "chart/powers_of_ten.h"
#include "motor/extended.h"
#include "pc/vga/geometry.h"

namespace pmdc {

std::uint16_t low_word_of_wide(Extended whole) {
  Extended low = extended_fmod(whole, 65536.0L);
  if (low < 0) low = low + 65536.0L;
  return static_cast<std::uint16_t>(low);
}

void SCALENUMBER(double& N, std::int16_t& E) {
  // Zero would never leave the first loop and infinity never the second.
  if (!(N > 0)) N = 1;
  if (std::isinf(N)) N = DBL_MAX;
  E = -1;
  while (N < 1) {
    N = static_cast<double>(Extended{N} * 10.0L);
    E = static_cast<std::int16_t>(E - 1);
  }
  while (N >= 10) {
    N = static_cast<double>(Extended{N} / 10.0L);
    E = static_cast<std::int16_t>(E + 1);
  }
}

namespace {

std::uint16_t round_up_mantissa(double N) {
  // A hair above a whole number still counts as that number.
  return static_cast<std::uint16_t>(static_cast<double>(extended_trunc(Extended{N} + 0.99999L)));
}

}  // namespace

double SCALEHORZ(double X, std::uint16_t& M, std::int16_t& E) {
  double N = X;
  SCALENUMBER(N, E);
  // 13 divisions of 1 already reach 1.3.
  M = Extended{N} <= 1.3L ? 1 : round_up_mantissa(N);
  return static_cast<double>(power_of_ten(E) * (13 * M));
}

double SCALEVERT(double Y, std::uint16_t& M, std::int16_t& E) {
  double N = Y;
  SCALENUMBER(N, E);
  M = round_up_mantissa(N);
  return static_cast<double>(power_of_ten(E) * (10 * M));
}

CHARTCONTEXT make_chart_context(const MotorState& motor) {
  CHARTCONTEXT c;
  c.RANGEX = 65;
  c.RANGEY = 50;
  c.MINX = MARGINX;
  c.MAXX = vga::SCREEN_WIDTH - MARGINX;
  c.MINY = MARGINY;
  c.MAXY = vga::SCREEN_HEIGHT - MARGINY;
  c.SCALEAMPS = SCALEHORZ(motor.MAXAMPS, c.MAN1, c.EXP1);
  c.SCALERPM = SCALEVERT(motor.MAXRPM, c.MAN2, c.EXP2);
  c.SCALEINOZ = SCALEHORZ(motor.MAXINOZ, c.MAN3, c.EXP3);
  c.SCALEHP = SCALEVERT(motor.MAXHP, c.MAN4, c.EXP4);
  // The pixel columns the current range covers. An envelope outside its
  // own rules (a range below zero or beyond the axis, NaN) must not turn
  // into tens of thousands of segments, so the count stays within the axis.
  const Extended columns = c.MAXX - c.MINX;
  const Extended span = Extended{motor.MAXAMPS} - motor.MINAMPS;
  const Extended steps = c.SCALEAMPS > 0 ? span * columns / c.SCALEAMPS : Extended{0};
  c.STEPS = steps >= 0 ? round_to_word(steps < columns ? steps : columns) : 0;
  return c;
}

}  // namespace pmdc
