// The program's main sequence as functions, so that tests and fuzzers can
// run the whole program in-process on any Machine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data_file_input.h"
#include "app/machine.h"
#include "app/options.h"
#include "app/print_settings.h"
#include "app/results.h"
#include "host/console/console.h"
#include "host/printer/device_printer.h"
#include "motor/motor_state.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc {

// The environment settings, all optional.
struct Settings {
  std::string display = "auto";           // PMDC_DISPLAY
  std::string printer = DEFAULT_PRINTER;  // PMDC_PRINTER
  std::optional<std::string> screenshot;  // PMDC_SCREENSHOT
  PrintSettings print;                    // PMDC_PRINT_FORMAT, PMDC_PRINT_COLOR, PMDC_PAPER
  // The line for standard error when a setting names nothing known; the
  // run then ends with exit code 2 before anything is asked.
  std::string refused;
};

// Reads PMDC_DISPLAY, PMDC_PRINTER, PMDC_SCREENSHOT and the print
// settings; unset or empty values keep the defaults.
Settings settings_from_environment();

// The text --help and --version print, when one of them stands among the
// options; nullopt otherwise.
std::optional<std::string> information_for(const std::vector<std::string>& args);

void LISTINSTRUCTIONS(Console& console);
// title: the printout's; window_title: the window's, beside which the
// operating point under the pointer is shown while the key is awaited.
// Returns the command key typed ('P', 'S', or 0 for any other), after
// carrying it out. saved: the motor the S key writes, which is the motor as
// given where the options run it otherwise (another supply, a hot winding).
std::uint8_t GETNEXTKEYBOARDKEY(Machine& machine, GRAPHICS::Raster& raster, const MotorState& motor,
                                MotorFile& file, const Settings& settings, const std::string& title,
                                const std::string& window_title, const MotorState& saved);

// The what-if options on the solved motor (app/what_if.h); what cannot run
// stops as a motor that cannot be solved does. The lines say what changed.
std::vector<std::string> run_what_if(Console& console, MotorState& motor, const Options& options);

// "pmdc - FILE", or "pmdc" without a data file.
std::string window_title(const std::optional<std::string>& data_file);

// Every stage once, in order; returns the exit code. args: the arguments
// after the program name, options first (an option error is exit code 2,
// its text on standard error).
int run_pmdc(Machine& machine, const std::vector<std::string>& args, const Settings& settings);
// The same with the options read and their files created.
int run_pmdc(Machine& machine, const Options& options, ResultOutputs& outputs,
             const Settings& settings);

// After the key wait: the screenshot taken while the picture stands,
// graphics closed, the printer flushed and its failure told; the exit code.
// say_what_was_done runs when the printer did not fail.
int close_chart(Machine& machine, const Settings& settings,
                const std::function<void()>& say_what_was_done);

}  // namespace pmdc
