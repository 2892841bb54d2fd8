// Frame, ticks on all four edges and the six-line parameter panel.
#include "chart/frame.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "chart/black_behind_text.h"
#include "motor/number_field.h"

namespace pmdc {

std::string panel_value(double NUMBER) {
  if (std::isnan(NUMBER)) return " NAN";
  if (std::isinf(NUMBER)) return NUMBER < 0 ? "-INF" : " INF";
  const ScientificDigits d = round_scientific(NUMBER, 3);
  std::string value;
  value += d.negative && NUMBER != 0 ? '-' : ' ';
  value += d.digits.substr(0, 1);
  value += '.';
  value += d.digits.substr(1, 2);
  value += 'E';
  value += d.exponent < 0 ? '-' : '+';
  // The last two digits alone would show 1E+100 as 1E+00, so a third stays.
  std::string exponent = std::to_string(std::abs(d.exponent));
  if (exponent.size() < 2) exponent.insert(0, 2 - exponent.size(), '0');
  return value + exponent;
}

void FORMATTEXTXY(Bgi& bgi, GRAPHICS::Raster& raster, std::uint16_t X, std::uint16_t Y,
                  double NUMBER, std::string_view HEADER) {
  const std::string text = std::string(HEADER) + panel_value(NUMBER);
  // 86 for the usual 11 characters: all cells but their last column and row.
  const auto width = static_cast<std::uint16_t>(8 * text.size() - 2);
  BLACKBEHINDTEXT(raster, X, Y, width, 6);
  bgi.OutTextXY(static_cast<std::int16_t>(X), static_cast<std::int16_t>(Y), text);
}

namespace {

// Each tick a line of its own, in the order the edges take turns; drawn
// together, as they are a few pixels each.
void draw_ticks(const CHARTCONTEXT& c, GRAPHICS::Raster& raster) {
  std::vector<GRAPHICS::Segment> ticks;
  ticks.reserve(4 * (std::size_t{c.RANGEX} + 1));
  const auto across = [&ticks](std::uint16_t x1, std::uint16_t y, std::uint16_t x2) {
    ticks.push_back({x1, y, x2, y});
  };
  const auto down = [&ticks](std::uint16_t x, std::uint16_t y1, std::uint16_t y2) {
    ticks.push_back({x, y1, x, y2});
  };
  for (std::uint16_t INDEX = 0; INDEX <= c.RANGEX; ++INDEX) {
    const std::uint16_t L = INDEX % 5 == 0 ? LARGE : SMALL;
    const auto x = static_cast<std::uint16_t>(c.MINX + STEP * INDEX);
    const auto y = static_cast<std::uint16_t>(c.MINY + STEP * INDEX);
    if (INDEX <= c.RANGEY) {
      across(c.MINX, y, static_cast<std::uint16_t>(c.MINX - L));
      across(static_cast<std::uint16_t>(c.MAXX - L), y, static_cast<std::uint16_t>(c.MAXX + L));
    }
    if (L == LARGE) {
      down(x, c.MAXY, static_cast<std::uint16_t>(c.MAXY + LARGE));
      down(x, c.MINY, static_cast<std::uint16_t>(c.MINY - LARGE));
    } else {
      down(x, c.MINY, static_cast<std::uint16_t>(c.MINY - SMALL));
      down(x, c.MAXY, static_cast<std::uint16_t>(c.MAXY + SMALL));
    }
  }
  raster.draw_vectors(ticks);
}

}  // namespace

void draw_frame_and_ticks(const CHARTCONTEXT& context, GRAPHICS::Raster& raster,
                          std::uint16_t COLOR) {
  raster.SETPIXELCOLOR(static_cast<std::uint8_t>(COLOR));
  raster.DRAWFRAME(context.MINX, context.MINY, context.MAXX, context.MAXY);
  draw_ticks(context, raster);
}

void DISPLAYMOTORSCALES(const CHARTCONTEXT& context, Bgi& bgi, GRAPHICS::Raster& raster,
                        const MotorState& motor, std::uint16_t COLOR) {
  draw_frame_and_ticks(context, raster, COLOR);

  const auto INDEX = static_cast<std::uint16_t>(context.MAXX - 130);
  const auto row = [&](int offset) { return static_cast<std::uint16_t>(context.MINY + offset); };
  bgi.SetColor(COLOR);
  FORMATTEXTXY(bgi, raster, INDEX, row(10), motor.VS, "Vs");
  FORMATTEXTXY(bgi, raster, INDEX, row(25), motor.KE, "Ke");
  FORMATTEXTXY(bgi, raster, INDEX, row(40), motor.KT, "Kt");
  FORMATTEXTXY(bgi, raster, INDEX, row(55), motor.FS, "Fs");
  FORMATTEXTXY(bgi, raster, INDEX, row(70), motor.FD, "Fd");
  FORMATTEXTXY(bgi, raster, INDEX, row(85), motor.RC, "Rc");
}

}  // namespace pmdc
