// Layer by layer as the single chart: frame, lines, then labels and the
// legend on black over them, then the frame again on top.
#include "chart/compare_chart.h"

#include <algorithm>

#include "chart/black_behind_text.h"
#include "chart/curves.h"
#include "chart/frame.h"
#include "chart/labels.h"
#include "motor/operating_point.h"
#include "pc/vga/geometry.h"

namespace pmdc {
namespace {

constexpr std::uint16_t FRAME_COLOUR = 15;  // white
// Five ticks of STEP (8 pixels) each, so RANGEX / 5 = 13 divisions across match the 13 in
// SCALEHORZ and RANGEY / 5 = 10 down match SCALEVERT. Changing one means changing the others.
constexpr std::uint16_t SCALE = 40;         // pixels per labelled division
constexpr std::uint16_t CELL = 8;           // the font's cell
constexpr std::uint16_t LEGEND_ROW = 12;
constexpr std::uint16_t SAMPLE_LENGTH = 16;     // the line beside a legend's name
constexpr std::size_t LEGEND_NAME = 16;         // characters of a name in the legend
constexpr std::uint16_t CROSSING = 2;           // half the side of a crossing's square
constexpr std::uint16_t LIMIT_HALF_HEIGHT = 5;  // of the bar that marks a continuous limit

void out_text(Bgi& bgi, int x, int y, std::string_view text) {
  bgi.OutTextXY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text);
}

// The end of a long name tells motors apart better than its start.
std::string fitted(const std::string& text, std::size_t width) {
  // A name of exactly width characters stays whole. With width 16, a 20-character name becomes
  // "..." and its last 13 characters, 16 again. The width must be at least 3, since the
  // subtraction is unsigned.
  if (text.size() <= width) return text;
  return "..." + text.substr(text.size() - (width - 3));
}

std::uint16_t columns(const CHARTCONTEXT& c) {
  return static_cast<std::uint16_t>(c.MAXX - c.MINX);
}

void draw_speed(const CHARTCONTEXT& c, GRAPHICS::Raster& raster, const MotorState& m,
                std::uint16_t colour) {
  // Speed falls in a straight line with torque, so two points are enough: MINRPM at zero torque
  // and zero speed at the stall torque.
  SOLIDVECTORCOLOR(raster, colour);
  DRAWSCALEDVECTOR(c, raster, 0, m.MINRPM, m.MAXINOZ, 0, c.SCALEINOZ, c.SCALERPM);
}

// Sampled once per pixel column of the motor's torque range, each point
// the operating point an --at torque= load of that value gives.
void draw_efficiency(const CHARTCONTEXT& c, GRAPHICS::Raster& raster, const MotorState& m,
                     std::uint16_t colour) {
  VECTORCOLORPATTERN(raster, colour, DASHED_PATTERN);
  // The pixel columns this motor's torque range covers: a stall torque of 100 on a scale of 130
  // over 520 columns gives 400. A stall torque of 0 still gets one step, which keeps the division
  // by steps below valid.
  const long double span = static_cast<long double>(m.MAXINOZ) * columns(c) / c.SCALEINOZ;
  const auto steps =
      std::max<std::uint16_t>(1, round_to_word(std::min<long double>(span, columns(c))));
  // A torque with no operating point counts as efficiency 0, so the curve drops to the bottom edge
  // there instead of breaking off.
  const auto efficiency = [&](std::uint32_t k) {
    const double INOZ = static_cast<double>(static_cast<long double>(m.MAXINOZ) * k / steps);
    const std::optional<OperatingPoint> p = operating_point_at(m, Load::torque, INOZ);
    return std::pair(INOZ, p ? p->EFF : 0.0);
  };
  std::pair<double, double> from = efficiency(0);
  for (std::uint32_t k = 1; k <= steps; ++k) {
    const std::pair<double, double> to = efficiency(k);
    // Efficiency is a fraction, hence the full scale of 1.0. The end point is carried over as the
    // next start, so each torque is solved just once.
    DRAWSCALEDVECTOR(c, raster, from.first, from.second, to.first, to.second, c.SCALEINOZ, 1.0);
    from = to;
  }
}

void draw_square(GRAPHICS::Raster& raster, int x, int y) {
  raster.DRAWFRAME(
      static_cast<std::uint16_t>(x - CROSSING), static_cast<std::uint16_t>(y - CROSSING),
      static_cast<std::uint16_t>(x + CROSSING), static_cast<std::uint16_t>(y + CROSSING));
}

// Where DRAWSCALEDVECTOR puts a point: pixels per unit stored as a double,
// then the product rounded.
int across(const CHARTCONTEXT& c, double INOZ) {
  // The step through double matters: keeping the extra precision could round to a neighbouring
  // pixel and set a square or bar beside its line. Keep this and down() in step with ScreenScale
  // in curves.cpp.
  const double per_unit = static_cast<double>(static_cast<long double>(columns(c)) / c.SCALEINOZ);
  return c.MINX + round_to_word(static_cast<long double>(INOZ) * per_unit);
}

int down(const CHARTCONTEXT& c, double value, double full_scale) {
  const double per_unit =
      static_cast<double>(static_cast<long double>(c.MAXY - c.MINY) / full_scale);
  // Rows count downwards, so the value is taken off the bottom edge: 0.75 of a full scale of 1.0
  // on a plot 400 rows tall lies 300 rows above MAXY.
  return c.MAXY - round_to_word(static_cast<long double>(value) * per_unit);
}

// The dotted line up from the torque axis, its label above the frame and
// a square where each motor's two lines cross it.
void draw_marker(const CHARTCONTEXT& c, Bgi& bgi, GRAPHICS::Raster& raster,
                 const std::vector<ChartedMotor>& motors, const TorqueMarker& marker) {
  // Written as a negated range test so that NaN is turned away too, along with loads off the axis;
  // such a marker gets neither line nor label.
  if (!(marker.INOZ >= 0 && marker.INOZ <= c.SCALEINOZ)) return;
  DOTTEDVECTORCOLOR(raster, FRAME_COLOUR);
  DRAWSCALEDVECTOR(c, raster, marker.INOZ, 0, marker.INOZ, c.SCALERPM, c.SCALEINOZ, c.SCALERPM);
  // The squares would otherwise take on the dotted pattern of the marker line.
  raster.SETBITPATTERN(SOLID_PATTERN);
  for (std::size_t i = 0; i < motors.size(); ++i) {
    const std::optional<OperatingPoint> p =
        operating_point_at(*motors[i].motor, Load::torque, marker.INOZ);
    if (!p) continue;
    raster.SETPIXELCOLOR(static_cast<std::uint8_t>(MOTOR_COLOURS[i]));
    const int x = across(c, marker.INOZ);
    draw_square(raster, x, down(c, p->RPM, c.SCALERPM));
    draw_square(raster, x, down(c, p->EFF, 1.0));
  }
  const int width = static_cast<int>(CELL * marker.label.size());
  // Centred on the marker, then pushed back onto the screen: 20 characters are 160 pixels wide, so
  // at column 60 the start of -20 becomes 0. The label must not be wider than the screen, as
  // std::clamp needs ordered bounds.
  const int left = std::clamp(across(c, marker.INOZ) - width / 2, 0, vga::SCREEN_WIDTH - width);
  bgi.SetColor(FRAME_COLOUR);
  out_text(bgi, left, c.MINY - 18, marker.label);
}

void draw_bar(GRAPHICS::Raster& raster, int x, int y) {
  raster.DRAWRECTANGLE(
      static_cast<std::uint16_t>(x - 1), static_cast<std::uint16_t>(y - LIMIT_HALF_HEIGHT),
      static_cast<std::uint16_t>(x + 1), static_cast<std::uint16_t>(y + LIMIT_HALF_HEIGHT));
}

// A bar across the speed line at the continuous limit's torque.
void draw_limit(const CHARTCONTEXT& c, GRAPHICS::Raster& raster, const ChartedMotor& m,
                std::uint16_t colour) {
  if (!m.limit_INOZ) return;
  const std::optional<OperatingPoint> p = operating_point_at(*m.motor, Load::torque, *m.limit_INOZ);
  if (!p) return;
  // draw_efficiency leaves the dashed pattern in force, and a filled rectangle is drawn under the
  // current pattern.
  raster.SETBITPATTERN(SOLID_PATTERN);
  raster.SETPIXELCOLOR(static_cast<std::uint8_t>(colour));
  draw_bar(raster, across(c, *m.limit_INOZ), down(c, p->RPM, c.SCALERPM));
}

// Keeps the low 16 bits. The chart's labels stay far below that limit: a mantissa is at most 10,
// so torque labels reach at most 130 and speed labels 100.
std::string word_text(unsigned value) {
  return std::to_string(static_cast<std::uint16_t>(value));
}

// Torque under the bottom edge, speed left, efficiency in percent right.
void draw_axis_labels(const CHARTCONTEXT& c, Bgi& bgi) {
  bgi.SetColor(FRAME_COLOUR);
  for (std::uint16_t i = 0; i <= c.RANGEX / 5; ++i) {
    const std::string label = word_text(c.MAN3 * i);
    // Half the text's width less one pixel, which centres the label on its tick: "130" is 24
    // pixels wide and starts 11 to the left.
    const int size = static_cast<int>(4 * label.size() - 1);
    out_text(bgi, c.MINX + SCALE * i - size, c.MAXY + 12, label);
  }
  const std::uint16_t V = c.RANGEY / 5;
  for (std::uint16_t i = 0; i <= V; ++i) {
    // Rows run from the top, so row i carries the value of division V - i: the full scale at i = 0
    // and zero at the bottom edge.
    const int top = c.MINY + SCALE * i - 3;
    const std::string speed = word_text(static_cast<unsigned>(V - i) * c.MAN2);
    // Right-aligned: whatever its length, the text ends 12 pixels left of the frame.
    out_text(bgi, c.MINX - 6 - static_cast<int>(CELL * speed.size() + 6), top, speed);
    out_text(bgi, c.MAXX + 6 + CELL, top, word_text(static_cast<unsigned>(V - i) * 10u));
  }
  PRINTHORZTEXT(bgi, 470, FRAME_COLOUR, "IN*OZ", c.EXP3);
  PRINTVERTTEXT(bgi, 0, FRAME_COLOUR, "RPM", c.EXP2);
  PRINTVERTTEXT(bgi, 630, FRAME_COLOUR, "EFFICIENCY %", 0);
}

void draw_sample(GRAPHICS::Raster& raster, int x, int y, std::uint16_t colour,
                 std::uint16_t pattern) {
  // Leaves its colour and pattern set on the raster, so a caller that draws anything solid
  // afterwards must restore the pattern.
  VECTORCOLORPATTERN(raster, colour, pattern);
  raster.DRAWVECTOR(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                    static_cast<std::uint16_t>(x + SAMPLE_LENGTH - 1),
                    static_cast<std::uint16_t>(y));
}

// Inside the top right corner, each name on black beside a short line of
// its colour; under them, which line is which.
void draw_legend(const CHARTCONTEXT& c, Bgi& bgi, GRAPHICS::Raster& raster,
                 const std::vector<ChartedMotor>& motors) {
  // This text is 16 characters, as long as LEGEND_NAME allows a name to be, so the legend has the
  // same width, 16 + 8 + 128 = 152 pixels, with or without a limit row.
  std::size_t longest = std::string_view("CONTINUOUS LIMIT").size();
  for (const ChartedMotor& m : motors)
    longest = std::max(longest, fitted(m.name, LEGEND_NAME).size());
  const int width = SAMPLE_LENGTH + CELL + static_cast<int>(CELL * longest);
  const int left = c.MAXX - 8 - width;
  const bool limits = std::any_of(motors.begin(), motors.end(),
                                  [](const ChartedMotor& m) { return m.limit_INOZ.has_value(); });
  const auto row_top = [&](std::size_t i) { return c.MINY + 8 + static_cast<int>(LEGEND_ROW * i); };
  raster.SETBITPATTERN(SOLID_PATTERN);
  // One row per motor, one for the line styles and, if any motor has a limit, one more: two motors
  // with a limit give 12 * 4 + 4 = 52 pixels. It must come before the samples and names, which it
  // would cover.
  BLACKBEHINDTEXT(raster, static_cast<std::uint16_t>(left - 4),
                  static_cast<std::uint16_t>(row_top(0) - 4), static_cast<std::uint16_t>(width + 6),
                  static_cast<std::uint16_t>(LEGEND_ROW * (motors.size() + (limits ? 2 : 1)) + 4));
  for (std::size_t i = 0; i < motors.size(); ++i) {
    draw_sample(raster, left, row_top(i) + 3, MOTOR_COLOURS[i], SOLID_PATTERN);
    bgi.SetColor(MOTOR_COLOURS[i]);
    out_text(bgi, left + SAMPLE_LENGTH + CELL, row_top(i), fitted(motors[i].name, LEGEND_NAME));
  }
  const int key = row_top(motors.size());
  draw_sample(raster, left, key + 3, FRAME_COLOUR, SOLID_PATTERN);
  bgi.SetColor(FRAME_COLOUR);
  out_text(bgi, left + SAMPLE_LENGTH + CELL, key, "RPM");
  // "RPM" takes three cells after the sample and its gap; a fifth cell keeps the second sample
  // clear of it.
  const int efficiency_at = left + SAMPLE_LENGTH + CELL * 5;
  draw_sample(raster, efficiency_at, key + 3, FRAME_COLOUR, DASHED_PATTERN);
  out_text(bgi, efficiency_at + SAMPLE_LENGTH + CELL, key, "EFF");
  raster.SETBITPATTERN(SOLID_PATTERN);
  if (limits) {
    const int limit_row = row_top(motors.size() + 1);
    raster.SETPIXELCOLOR(static_cast<std::uint8_t>(FRAME_COLOUR));
    draw_bar(raster, left + SAMPLE_LENGTH / 2, limit_row + 3);
    out_text(bgi, left + SAMPLE_LENGTH + CELL, limit_row, "CONTINUOUS LIMIT");
  }
}

}  // namespace

// Only the torque and speed scales describe the motors. SCALEAMPS, SCALEHP and STEPS come from a
// default MotorState and must not be used for them. A largest stall torque of 42 gives mantissa 5
// and a full scale of 13 * 5 = 65.
CHARTCONTEXT comparison_context(const std::vector<ChartedMotor>& motors) {
  MotorState largest;
  for (const ChartedMotor& m : motors) {
    largest.MAXINOZ = std::max(largest.MAXINOZ, m.motor->MAXINOZ);
    largest.MAXRPM = std::max(largest.MAXRPM, m.motor->MAXRPM);
  }
  CHARTCONTEXT c = make_chart_context(largest);
  return c;
}

// The inverse of across(), with both edge columns included: 260 columns into 520 on a scale of 65
// reads 32.5.
std::optional<double> torque_under_column(const CHARTCONTEXT& c, int x) {
  if (x < c.MINX || x > c.MAXX || !(c.SCALEINOZ > 0)) return std::nullopt;
  return static_cast<double>(static_cast<long double>(x - c.MINX) * c.SCALEINOZ / columns(c));
}

void draw_comparison_chart(Bgi& bgi, GRAPHICS::Raster& raster,
                           const std::vector<ChartedMotor>& motors,
                           const std::vector<TorqueMarker>& markers) {
  // Cut before the scales are worked out, so motors past the limit don't stretch the axes and
  // MOTOR_COLOURS[i] stays in range. The copies still point to the caller's MotorState objects.
  const std::vector<ChartedMotor> shown(
      motors.begin(),
      motors.begin() + static_cast<std::ptrdiff_t>(std::min(motors.size(), MAX_CHARTED_MOTORS)));
  const CHARTCONTEXT c = comparison_context(shown);
  raster.SETBITPATTERN(SOLID_PATTERN);
  raster.SETPIXELCOLOR(0);
  raster.ERASEDISPLAY();
  draw_frame_and_ticks(c, raster, FRAME_COLOUR);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    draw_speed(c, raster, *shown[i].motor, MOTOR_COLOURS[i]);
    draw_efficiency(c, raster, *shown[i].motor, MOTOR_COLOURS[i]);
  }
  // A separate pass after all the curves, so that no later motor's line runs over an earlier
  // motor's bar.
  for (std::size_t i = 0; i < shown.size(); ++i) draw_limit(c, raster, shown[i], MOTOR_COLOURS[i]);
  for (const TorqueMarker& marker : markers) draw_marker(c, bgi, raster, shown, marker);
  raster.SETBITPATTERN(SOLID_PATTERN);
  draw_axis_labels(c, bgi);
  draw_legend(c, bgi, raster, shown);
  // Speed lines end on the bottom edge and markers run from edge to edge, so the frame is drawn
  // again to restore its own colour there.
  draw_frame_and_ticks(c, raster, FRAME_COLOUR);
}

}  // namespace pmdc
