/*
 * Carries one run from its arguments to an exit code. start_run settles the options, settings and
 * result files, and run_pmdc then takes a motor through acquisition, the what-if changes, the
 * results and the chart, ending early where a stage fails or no chart is wanted. One MotorState
 * and one MotorFile pass through these stages, so their order matters: each stage works on what
 * the one before left in them. A ProgramStop thrown within the single-motor stages becomes the
 * exit code here, and the printout's outcome is carried past the key wait so that close_chart can
 * report it once graphics is closed.
 */
#include "app/main_sequence.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "app/acquisition.h"
#include "app/chart_words.h"
#include "app/compare/compare_run.h"
#include "app/key_wait.h"
#include "app/pointer_readout.h"
#include "app/save_prompt.h"
#include "app/stop.h"
#include "app/version.h"
#include "app/what_if.h"
#include "chart/chart.h"
#include "chart/display_init.h"
#include "common/shown_text.h"
#include "host/png/png_writer.h"
#include "host/program_stop.h"
#include "host/signals/terminal_rescue.h"
#include "motor/motor_failure.h"

namespace pmdc {
namespace {

// Works on the letters a to z alone, whatever the locale: 'p' is 112 and becomes 80, 'P', while
// digits, control codes and codes above 127 come back unchanged.
std::uint8_t upper_case(std::uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<std::uint8_t>(code - 32) : code;
}

// The adjacent literals join into one string, so each piece needs its own newline. The option
// names and defaults told here are plain text that nothing ties to the parser, so a change to the
// options has to be made here too.
constexpr const char* USAGE =
    "Usage: pmdc [OPTIONS] [motor-data-file]\n"
    "       pmdc --compare [OPTIONS] FILE...\n"
    "\n"
    "Computes the performance of a permanent-magnet DC motor and draws its chart.\n"
    "The motor data file holds one value a line: supply voltage (Volts), voltage\n"
    "constant (Volts/KRPM), static drag friction (In*Oz), damping friction\n"
    "(In*Oz/KRPM) and resistance (Ohms); an empty line leaves a value to be solved.\n"
    "Without a file, or where it ends, the values are asked for on the console.\n"
    "A file named *.toml describes the motor as its datasheet does, each value\n"
    "with its unit (voltage = \"24 V\", torque_constant = \"30.2 mN*m/A\"); the\n"
    "values it lists are checked against the model (man pmdc: MOTOR DESCRIPTION).\n"
    "\n"
    "While the chart is shown: P prints it, S saves the motor data (as a\n"
    "description when the name ends in .toml), any other key ends.\n"
    "\n"
    "Environment:\n"
    "  PMDC_DISPLAY     auto (default), window, terminal or none\n"
    "  PMDC_PRINTER     printer destination: a file or device, or |command\n"
    "                   (default lpt1.prn)\n"
    "  PMDC_SCREENSHOT  write the chart as a PNG to this path\n"
    "  PMDC_PRINT_FORMAT\n"
    "                   escp (default: an Epson bit image), pdf or png; a file\n"
    "                   named *.pdf or *.png takes that format\n"
    "  PMDC_PRINT_COLOR color (default) or mono (the bit image's dots)\n"
    "  PMDC_PAPER       a4 or letter (default: the locale's paper size, else a4)\n"
    "\n"
    "Options (before the data file name; -- ends them):\n"
    "  --report        print the parameters (given or solved) and the operating\n"
    "                  envelope in the program's units and SI; no chart\n"
    "  --at LOAD       print the operating point at LOAD: current=AMPS,\n"
    "                  torque=INOZ or speed=RPM, or with a unit (torque=100mNm,\n"
    "                  speed=3krpm, current=2500mA); may be repeated; no chart\n"
    "  --csv FILE      write the curve table (current, speed, torque, power,\n"
    "                  efficiency at every step the chart samples) as CSV\n"
    "  --json FILE     write parameters, envelope, operating points and the\n"
    "                  curve table as JSON\n"
    "                  (FILE - is standard output; the dialogue then goes to\n"
    "                  standard error, as it does for --report and --at)\n"
    "  --no-chart      end after the results, without the chart\n"
    "  --compare       compare the motors of every FILE after the options: with\n"
    "                  --report side by side, with --csv/--json one row a motor\n"
    "                  (a failed motor's row says why; exit code 1), otherwise\n"
    "                  on one chart, where --at torque= loads are marked\n"
    "\n"
    "Sizing (a motor description with thermal data adds the continuous limit, the\n"
    "winding's steady temperature at every --at and in the curve table):\n"
    "  --supply VOLTS  run the motor at another supply voltage; with --compare a\n"
    "                  list (12,18,24) compares every motor at each\n"
    "  --winding-temperature C\n"
    "                  run it with the winding at C degrees Celsius (the\n"
    "                  resistance, and with a magnet coefficient the constants)\n"
    "  --gear RATIO[:EFFICIENCY]\n"
    "                  a gearbox (efficiency in percent, default 100); then\n"
    "                  --at output_torque=INOZ and --at output_speed=RPM (or with\n"
    "                  a unit: output_torque=2Nm) load the output shaft, and\n"
    "                  every point shows it\n"
    "  Example: pmdc --gear 26:75 --at output_torque=2Nm motor.toml\n"
    "  --help          this text\n"
    "  --version       the version\n";

std::string help_text() {
  return std::string(USAGE) + "\nReport bugs to the pmdc authors: see " + PMDC_DOC_DIR +
         "/README.md\n";
}

std::string version_text() {
  return std::string("pmdc ") + PMDC_VERSION +
         "\n"
         "Copyright (C) 2026 the pmdc authors\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// A terminal user sees the chart go without a word otherwise; a transcript
// on a pipe or in a file stays as it always was.
void say_what_was_done(Console& console, const MotorFile& file, const KeyCommand& command) {
  if (!console.is_terminal()) return;
  // A printout can exist without a delivery to name; then nothing is said about it.
  if (command.printout && command.printout->delivery)
    console.write_line("Printed " + printable(*command.printout->delivery) + ".");
  if (command.key == 'S')
    console.write_line("Motor data saved in " + printable(file.FILENAME) + ".");
}

// A printer command's own words come first: they may say why it failed.
int report_printout(Console& console, const PrintOutcome& printout) {
  // The command's output is repeated on a terminal only, while a failure is reported on any
  // console and makes the exit code 1.
  if (console.is_terminal()) console.write(printout.command_output);
  if (printout.status) return 0;
  bell_line(console, printout.status.error());
  return 1;
}

}  // namespace

// A change that cannot be made shows up in two ways, as a failed Result or as a MotorFailure
// thrown by the model, and both end in stop_with. Neither path has a return after that call, so
// this function relies on stop_with never coming back.
std::vector<std::string> run_what_if(Console& console, MotorState& motor, const Options& options) {
  try {
    Result<std::vector<std::string>> changes = run_as_asked(motor, options);
    if (!changes) stop_with(console, changes.error());
    return std::move(changes).value();
  } catch (const MotorFailure& failure) {
    stop_with(console, failure.what());
  }
}

// Options that do not parse give nullopt, just as options without either request do, so a caller
// that must tell the two apart has to parse for itself, as start_run does. With both requests
// present, help wins.
std::optional<std::string> information_for(const std::vector<std::string>& args) {
  const Result<ParsedOptions> parsed = parse_options(args);
  if (!parsed) return std::nullopt;
  if (parsed->options.help) return help_text();
  if (parsed->options.version) return version_text();
  return std::nullopt;
}

RunStart start_run(const std::vector<std::string>& args,
                   const std::function<Result<Settings>()>& read_settings,
                   const std::function<void(const std::string&)>& information,
                   ResultOutputs& outputs) {
  RunStart start;
  // Set to 2 up front so that every refusal below can return start as it is, with options still
  // empty. Only the help or version answer and the full success at the end change it to 0.
  start.exit_code = 2;
  const Result<ParsedOptions> parsed = parse_options(args);
  if (!parsed) {
    std::fprintf(stderr, "pmdc: %s\n", parsed.error().c_str());
    return start;
  }
  if (parsed->warning) std::fprintf(stderr, "pmdc: %s\n", parsed->warning->c_str());
  // Answered before the settings are read and the result files opened, so a bad environment value
  // cannot keep the help from being shown, and asking for it creates no file.
  if (const std::optional<std::string> text = information_for(args)) {
    information(*text);
    start.exit_code = 0;
    return start;
  }
  Result<Settings> settings = read_settings();
  if (!settings) {
    std::fprintf(stderr, "%s\n", settings.error().c_str());
    return start;
  }
  if (const Status opened = outputs.open(parsed->options, settings->screenshot); !opened) {
    std::fprintf(stderr, "pmdc: %s\n", opened.error().c_str());
    return start;
  }
  // The options are taken back from outputs after the opening, not from parsed, so the run goes on
  // with them as outputs holds them.
  start.options = outputs.options();
  start.settings = std::move(*settings);
  start.exit_code = 0;
  return start;
}

void LISTINSTRUCTIONS(Console& console) {
  console.clear_screen();
  console.write_line("P : Print graphics on your printer.");
  console.write_line("S : Save motor data in a text file.");
  console.write_line("");
}

std::string window_title(const std::optional<std::string>& data_file) {
  return data_file ? "pmdc - " + *data_file : "pmdc";
}

// Waits for one key and carries out its command while the chart is still up. motor is what the
// chart and the pointer readout show; saved is what S writes, and the two differ once a what-if
// option has changed the motor. Any other key, or none, gives the default KeyCommand: key 0 and no
// printout.
KeyCommand GETNEXTKEYBOARDKEY(Machine& machine, GRAPHICS::Raster& raster, const MotorState& motor,
                              MotorFile& file, const Settings& settings, const std::string& title,
                              const std::string& window_title, const MotorState& saved) {
  // No key at all (the input ended, the window closed) is a key that is no
  // command; an extended key counts by its second code.
  if (machine.display.shows_text_lines()) machine.display.set_text_lines(chart_text_lines(motor));
  machine.display.set_text_line(KEY_HINT);
  KeyWait wait(machine);
  std::optional<DosKey> key;
  {
    // The readout lives only for the wait, so it is gone before a printout or the save prompt
    // begins. wait outlives it and still holds a callback that refers to it, so next_key must not
    // be called after this block.
    PointerReadout readout(machine.display, motor, window_title);
    wait.on_pointer = [&readout](int x, int y) { readout.pointer_at(x, y); };
    key = wait.next_key();
  }
  if (!key) return {};
  const std::uint8_t KEYTYPED = upper_case(key->code);
  if (KEYTYPED == 'P') {
    // The chart is printed here, but its outcome is only returned: close_chart tells it after
    // graphics has closed.
    return {KEYTYPED,
            print_chart(machine.bgi, machine.printer, page_settings(settings.print, title))};
  }
  if (KEYTYPED == 'S') {
    SAVEMOTORDATA(machine, raster, saved, file);
    return {KEYTYPED, std::nullopt};
  }
  return {};
}

// Runs the same start as the program, with two substitutions: the settings are those passed in,
// not read from the environment, and the help or version text goes to the machine's console. A
// refused option still returns 2, before any motor is asked for.
int run_pmdc(Machine& machine, const std::vector<std::string>& args, const Settings& settings) {
  ResultOutputs outputs;
  const RunStart start = start_run(
      args, [&settings] { return Result<Settings>(settings); },
      [&machine](const std::string& text) { machine.console.write(text); }, outputs);
  if (!start.options) return start.exit_code;
  return run_pmdc(machine, *start.options, outputs, start.settings);
}

int run_pmdc(Machine& machine, const Options& options, ResultOutputs& outputs,
             const Settings& settings) {
  // A comparison takes its own path from here, before any single motor is acquired.
  if (options.compare) return run_comparison(machine, options, outputs, settings);
  try {
    MotorState motor;
    MotorFile file;
    GRAPHICS::Raster raster(machine.adapter);
    LISTINSTRUCTIONS(machine.console);
    const std::optional<DescribedRun> described =
        acquire_motor(machine.console, motor, file, options.data_file);
    // Copied before run_what_if alters motor in place. With a 24 V motor run at --supply 12, the
    // chart and results are for 12 V, while the S key still saves 24 V.
    const MotorState given = motor;
    const std::vector<std::string> changes = run_what_if(machine.console, motor, options);
    // Checked only now, because the gear may come from the options or from the acquired motor, and
    // before deliver, so that no results are given for loads that cannot be applied. The exit code
    // is 2, as for an option refused at the start.
    if (options.has_output_load() && !motor.gear) {
      // Only a motor description can have brought the gear the loads need.
      terminal_rescue::send_held_output();
      std::fprintf(stderr,
                   "pmdc: --at output_torque= and output_speed= need a gear: --gear "
                   "RATIO[:EFFICIENCY] or gear_ratio in the motor description\n");
      return 2;
    }
    // described is passed as a null pointer when the motor did not come with a described run. Any
    // nonzero code ends the run before graphics is opened.
    if (const int code =
            outputs.deliver(machine.console, motor, changes, described ? &*described : nullptr);
        code != 0) {
      return code;
    }
    if (!options.shows_chart()) return 0;
    // From a successful return here on, graphics is open and the run has to leave through
    // close_chart, which closes it.
    if (!RESETDISPLAYPARAMETERS(machine.bgi, raster)) return 1;
    DISPLAYMOTORGRAPHICS(machine.bgi, raster, motor);
    // The printout's title: the motor's name, else the data file, as the
    // window's is.
    const KeyCommand command = GETNEXTKEYBOARDKEY(
        machine, raster, motor, file, settings,
        file.NAME.empty() ? options.data_file.value_or("pmdc") : file.NAME,
        file.NAME.empty() ? window_title(options.data_file) : "pmdc - " + printable(file.NAME),
        given);
    // The lambda holds references to file and command, which is sound because close_chart calls it
    // before returning and does not keep it.
    return close_chart(machine, settings, command.printout,
                       [&] { say_what_was_done(machine.console, file, command); });
  } catch (const ProgramStop& stop) {
    // A stop_with in any stage above ends up here, after the locals of the try block have been
    // destroyed.
    return stop.code;
  }
}

int close_chart(Machine& machine, const Settings& settings,
                const std::optional<PrintOutcome>& printout,
                const std::function<void()>& say_what_was_done) {
  // A default Status counts as success, so a run without a screenshot path passes the check below.
  Status screenshot;
  if (settings.screenshot) {
    // Taken before graphics closes, while the picture still stands.
    screenshot = write_screenshot_png(machine.adapter, *settings.screenshot);
  }
  machine.bgi.CloseGraph();
  int code = printout ? report_printout(machine.console, *printout) : 0;
  // Also runs when nothing was printed, which is how a save gets its message. The screenshot is
  // judged afterwards: if the print worked but the PNG could not be written, the user sees the
  // success line, then the error, and the exit code is 1.
  if (code == 0) say_what_was_done();
  if (!screenshot) {
    bell_line(machine.console, screenshot.error());
    code = 1;
  }
  return code;
}

}  // namespace pmdc
