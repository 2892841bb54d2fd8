/*
 * Runs a comparison from the computed motors to the written results and the chart on screen. The
 * results go out before any chart is drawn, so a display that cannot be set up does not cost the
 * report or the tables. The chart takes a reduced list of the motors that did not fail, and its
 * markers, text lines, title and read-out all work from that list. Failures along the way are
 * folded into one exit code.
 */
#include "app/compare/compare_run.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/compare/catalogue.h"
#include "app/compare/compare_readout.h"
#include "app/compare/comparison.h"
#include "app/compare/side_by_side.h"
#include "app/key_wait.h"
#include "app/print_settings.h"
#include "chart/compare_chart.h"
#include "chart/display_init.h"
#include "common/shown_text.h"
#include "formats/report.h"
#include "host/program_stop.h"
#include "host/signals/terminal_rescue.h"
#include "motor/gear.h"
#include "motor/thermal.h"
#include "motor/units.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc {
namespace {

std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

constexpr std::string_view COMPARE_KEY_HINT = "P print, any other key ends";

// What the P key says on the comparison chart's terminal.
void list_instructions(Console& console) {
  console.clear_screen();
  console.write_line("P : Print graphics on your printer.");
  console.write_line("");
}

// The entries point into the given motors, so that vector must stay alive and unchanged while the
// chart is up. Order is kept, and failed motors use up none of the MAX_CHARTED_MOTORS places.
std::vector<ChartedMotor> charted(const std::vector<ComparedMotor>& motors) {
  std::vector<ChartedMotor> shown;
  for (const ComparedMotor& m : motors) {
    if (!m.failed() && shown.size() < MAX_CHARTED_MOTORS) {
      const std::optional<ContinuousLimit> limit = continuous_limit(*m.motor);
      std::optional<double> limit_INOZ;
      // A continuous limit beyond stall is left unset, so the chart gets none for that motor.
      if (limit && !limit->beyond_stall) limit_INOZ = limit->INOZ;
      shown.push_back({&*m.motor, printable(m.name), limit_INOZ});
    }
  }
  return shown;
}

// Torque loads; one at the output shaft where every motor drawn has the
// same gear, so that the load is one motor torque for all of them.
std::vector<TorqueMarker> markers(const Options& options, const std::vector<ChartedMotor>& motors) {
  std::vector<TorqueMarker> shown;
  for (const LoadRequest& load : options.at) {
    if (load.load != Load::torque) continue;
    if (!load.output) {
      shown.push_back({load.value, printable(load.text)});
      continue;
    }
    // The first motor sets the torque and each later one must give exactly the same double. One
    // motor without a gear, or with a gear that gives another torque, drops the marker for all of
    // them.
    std::optional<double> INOZ;
    bool common = true;
    for (const ChartedMotor& m : motors) {
      if (!m.motor->gear) {
        common = false;
        break;
      }
      const double here = motor_torque_for_output(*m.motor->gear, load.value);
      common = common && (!INOZ || *INOZ == here);
      INOZ = here;
    }
    if (common && INOZ) shown.push_back({*INOZ, printable(load.text)});
  }
  return shown;
}

// Under the picture where its small print cannot be read: each motor's
// colour and envelope.
std::vector<std::string> text_lines(const std::vector<ChartedMotor>& motors) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < motors.size(); ++i) {
    const MotorState& m = *motors[i].motor;
    // The colour goes by position in the charted list, not in the full list: if the first of three
    // motors failed, the second takes colour 0.
    lines.push_back(std::string(MOTOR_COLOUR_NAMES[i]) + " " + motors[i].name + ": stall " +
                    report_number(m.MAXINOZ) + " In*Oz, no load " + report_number(m.MINRPM) +
                    " RPM, max eff. " + report_number(percent_from_fraction(m.MAXEFF)) + " %");
  }
  return lines;
}

std::string title_of(const std::vector<ChartedMotor>& motors) {
  std::string title = "pmdc - compare";
  for (const ChartedMotor& m : motors) title.append(" ").append(m.name);
  return title;
}

// The chart, the key wait with its read-out, P to print; the exit code.
int show_chart(Machine& machine, const Settings& settings, const std::vector<ChartedMotor>& motors,
               const std::vector<TorqueMarker>& loads) {
  GRAPHICS::Raster raster(machine.adapter);
  if (!RESETDISPLAYPARAMETERS(machine.bgi, raster)) return 1;
  draw_comparison_chart(machine.bgi, raster, motors, loads);
  const std::string title = title_of(motors);
  machine.display.set_title(title);
  if (machine.display.shows_text_lines()) machine.display.set_text_lines(text_lines(motors));
  machine.display.set_text_line(COMPARE_KEY_HINT);
  KeyWait wait(machine);
  std::optional<DosKey> key;
  {
    // The inner block ends the read-out before any printing, which puts the plain title back. The
    // pointer callback refers to the read-out, so the wait must not be asked for another key after
    // this block.
    CompareReadout readout(machine.display, motors, title);
    wait.on_pointer = [&readout](int x, int y) { readout.pointer_at(x, y); };
    key = wait.next_key();
  }
  std::optional<PrintOutcome> printout;
  if (key && (key->code == 'P' || key->code == 'p')) {
    printout = print_chart(machine.bgi, machine.printer, page_settings(settings.print, title));
  }
  // The closing words are printed only on a terminal, and only when P was pressed and the printout
  // reports a delivery.
  return close_chart(machine, settings, printout, [&] {
    if (!printout || !printout->delivery || !machine.console.is_terminal()) return;
    machine.console.write_line("Printed " + printable(*printout->delivery) + ".");
  });
}

}  // namespace

int run_comparison(Machine& machine, const Options& options, ResultOutputs& outputs,
                   const Settings& settings) {
  try {
    // This clears the screen, so it has to come before the motors are acquired and the report is
    // written.
    if (options.shows_chart()) list_instructions(machine.console);
    const std::vector<ComparedMotor> motors = compare_motors(machine.console, options);
    const std::string text = options.report ? text_of(side_by_side_lines(motors, options.at)) : "";
    // The tables are handed over as functions, so neither is built unless the writer calls for it.
    int code = outputs.write(
        machine.console, text, [&] { return catalogue_csv(motors, options.at); },
        [&] { return catalogue_json(motors, options.at); });
    const bool any_failed = std::any_of(motors.begin(), motors.end(),
                                        [](const ComparedMotor& m) { return m.failed(); });
    // A failed motor makes the code 1 even when every result was written, but the run goes on to
    // chart the others.
    if (any_failed) code = 1;
    if (!options.shows_chart()) return code;
    const std::vector<ChartedMotor> shown = charted(motors);
    if (shown.empty()) return code;
    // Only motors that did not fail are counted, so the notice below appears for motors left out
    // by the chart's limit and not for failed ones.
    const auto computed = static_cast<std::size_t>(std::count_if(
        motors.begin(), motors.end(), [](const ComparedMotor& m) { return !m.failed(); }));
    if (computed > shown.size()) {
      terminal_rescue::send_held_output();
      std::fprintf(stderr,
                   "pmdc: the chart shows the first %zu of %zu motors; --report lists them all\n",
                   shown.size(), computed);
    }
    const int chart_code = show_chart(machine, settings, shown, markers(options, shown));
    // An earlier failure wins: a chart that closes with 0 does not hide a failed motor or an
    // unwritten result.
    return code != 0 ? code : chart_code;
  } catch (const ProgramStop& stop) {
    // Stops that compare_one does not take as one motor's failure end up here and end the whole
    // comparison with their own code.
    return stop.code;
  }
}

}  // namespace pmdc
