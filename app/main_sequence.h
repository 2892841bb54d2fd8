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
#include "app/results.h"
#include "app/settings.h"
#include "host/console/console.h"
#include "motor/motor_state.h"
#include "pc/raster/GRAPHICS.h"
#include "printout/print_chart.h"

namespace pmdc {

// The text --help and --version print, when one of them stands among the
// options; nullopt otherwise.
std::optional<std::string> information_for(const std::vector<std::string>& args);

void LISTINSTRUCTIONS(Console& console);
// The command key typed ('P', 'S', or 0 for any other), carried out; for P,
// what became of the printout, to report once graphics has closed.
struct KeyCommand {
  std::uint8_t key = 0;
  std::optional<PrintOutcome> printout;
};

// title: the printout's; window_title: the window's, beside which the
// operating point under the pointer is shown while the key is awaited.
// saved: the motor the S key writes, which is the motor as given where the
// options run it otherwise (another supply, a hot winding).
KeyCommand GETNEXTKEYBOARDKEY(Machine& machine, GRAPHICS::Raster& raster, const MotorState& motor,
                              MotorFile& file, const Settings& settings, const std::string& title,
                              const std::string& window_title, const MotorState& saved);

// The what-if options on the solved motor (app/what_if.h); what cannot run
// stops as a motor that cannot be solved does. The lines say what changed.
std::vector<std::string> run_what_if(Console& console, MotorState& motor, const Options& options);

// "pmdc - FILE", or "pmdc" without a data file.
std::string window_title(const std::optional<std::string>& data_file);

// How the steps before the machine ended: the run goes on with options
// and settings, or ends with exit_code.
struct RunStart {
  std::optional<Options> options;  // set: the run goes on
  Settings settings;
  int exit_code = 0;
};

// The steps before the machine is built: the options read (their warning
// said on standard error), --help or --version answered through
// information, the settings read, the result files created in outputs.
// The run ends here with 0 after --help or --version, with 2 after an
// option, a setting or a result file refused (said on standard error).
RunStart start_run(const std::vector<std::string>& args,
                   const std::function<Result<Settings>()>& read_settings,
                   const std::function<void(const std::string&)>& information,
                   ResultOutputs& outputs);

// Every stage once, in order; returns the exit code. args: the arguments
// after the program name, options first, as start_run takes them.
int run_pmdc(Machine& machine, const std::vector<std::string>& args, const Settings& settings);
// The same with the options read and their files created.
int run_pmdc(Machine& machine, const Options& options, ResultOutputs& outputs,
             const Settings& settings);

// After the key wait: the screenshot taken while the picture stands,
// graphics closed, what became of a printout told; the exit code.
// say_what_was_done runs when no printout failed.
int close_chart(Machine& machine, const Settings& settings,
                const std::optional<PrintOutcome>& printout,
                const std::function<void()>& say_what_was_done);

}  // namespace pmdc
