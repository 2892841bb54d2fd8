// The comparison chart: speed and efficiency against torque for several
// motors on common axes, one colour a motor with a legend of names, each
// torque load a vertical marker with the motors' crossings on it. The
// scales follow the single chart's rules, applied to the largest stall
// torque and the largest zero-current speed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_context.h"
#include "motor/motor_state.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc {

// The chart's bright colours but white, which the frame has: one a motor.
inline constexpr std::array<std::uint16_t, 7> MOTOR_COLOURS = {13, 11, 9, 12, 14, 8, 10};
inline constexpr std::size_t MAX_CHARTED_MOTORS = MOTOR_COLOURS.size();
// Their names, in the same order, for words that go with the chart.
inline constexpr std::array<const char*, 7> MOTOR_COLOUR_NAMES = {
    "yellow", "cyan", "green", "magenta", "orange", "red", "blue"};
// Efficiency is drawn in dashes, so that it is told from the speed line of
// the same colour.
inline constexpr std::uint16_t DASHED_PATTERN = 0xF0F0;

struct ChartedMotor {
  const MotorState* motor;  // solved, with its envelope
  std::string name;         // the legend's text: printable, cut to fit by the chart
  // The continuous limit's torque, marked on the speed line where it lies
  // within the stall torque.
  std::optional<double> limit_INOZ = std::nullopt;
};

struct TorqueMarker {
  double INOZ;        // the load
  std::string label;  // written over the marker
};

// Torque on SCALEINOZ (MAN3, EXP3) across, speed on SCALERPM (MAN2, EXP2)
// down; efficiency runs from 0 to 1 down.
CHARTCONTEXT comparison_context(const std::vector<ChartedMotor>& motors);

// The torque a pixel column stands for, or nullopt outside the plot area.
std::optional<double> torque_under_column(const CHARTCONTEXT& context, int x);

// The whole picture. motors: at most MAX_CHARTED_MOTORS, motor i in
// MOTOR_COLOURS[i].
void draw_comparison_chart(Bgi& bgi, GRAPHICS::Raster& raster,
                           const std::vector<ChartedMotor>& motors,
                           const std::vector<TorqueMarker>& markers);

}  // namespace pmdc
