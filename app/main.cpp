// SPDX-License-Identifier: MIT
// pmdc: builds the machine from the environment and runs the main sequence.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/graphics_display.h"
#include "app/library_hand_over.h"
#include "app/main_sequence.h"
#include "app/stop.h"
#include "host/console/terminal_console.h"
#include "host/files/memory_pages.h"
#include "host/files/standard_streams.h"
#include "host/printer/device_printer.h"
#include "host/program_stop.h"
#include "host/screen/key_source.h"
#include "host/screen/presenters.h"
#include "host/screen/terminal_query.h"
#include "host/signals/signals.h"
#include "pc/bgi/bgi.h"
#include "pc/vga/adapter.h"

namespace {

// Lost output is a failed run: one line on standard error, exit code 1.
int report_lost_output(int code, const std::string& reason) {
  std::fprintf(stderr, "pmdc: standard output could not be written: %s\n", reason.c_str());
  return code == 0 ? 1 : code;
}

// The machine of this computer, for the options and settings of the run.
int run_on_this_machine(const pmdc::Options& options, const pmdc::Settings& settings,
                        pmdc::ResultOutputs& outputs) {
  using namespace pmdc;
  // Results on standard output leave it to them alone.
  TerminalConsole console(STDIN_FILENO,
                          options.writes_standard_output() ? STDERR_FILENO : STDOUT_FILENO);
  // The preview's question to the terminal is answered on the console's
  // input too: the answer is the preview's to recognise, never a key.
  console.drop_replies_by(screen::reply_length);
  // The adapter's memory is larger than some stacks: it lives on the heap.
  const auto adapter = std::make_unique<vga::Adapter>();
  adapter->take_pages_with(take_pages_for_writing);
  DisplaySettings display_settings;
  // A run without the chart opens no window.
  display_settings.display = options.shows_chart() ? settings.display : "none";
  display_settings.console_is_terminal = console.is_terminal();
  Result<std::unique_ptr<Display>> made = make_display(display_settings);
  if (!made) stop_with(console, made.error());
  Display& display = **made;
  display.set_title(window_title(options.data_file));
  int code = 0;
  {
    DisplayDuringGraphics display_during_graphics(display, *adapter);
    Bgi bgi(*adapter, &display_during_graphics);
    ConsoleAndWindowKeys keys(console, display);
    std::unique_ptr<Printer> printer = make_printer(settings.printer, console.is_terminal());
    Machine machine{console, *adapter, bgi, display, keys, *printer};
    code = run_pmdc(machine, options, outputs, settings);
  }
  if (console.output_error() != 0) {
    code = report_lost_output(code, reason_for(console.output_error()));
  }
  // Nothing waits from here on: the process only ends.
  console.leave_signals_to_the_end();
  return code;
}

int run(const std::vector<std::string>& args) {
  pmdc::ResultOutputs outputs;
  const pmdc::RunStart start = pmdc::start_run(
      args, pmdc::settings_from_environment,
      [](const std::string& text) { std::fputs(text.c_str(), stdout); }, outputs);
  if (!start.options) return start.exit_code;
  return run_on_this_machine(*start.options, start.settings, outputs);
}

int run_guarded(const std::vector<std::string>& args) {
  try {
    return run(args);
  } catch (const pmdc::ProgramStop& stop) {
    return stop.code;
  } catch (const std::exception& fault) {
    // Unwinding here restores the terminal and closes the window, which an
    // exception left to escape main would not.
    std::fprintf(stderr, "\apmdc: %s\n", fault.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  pmdc::hand_over_where_libraries_load(argv);
  pmdc::open_missing_standard_streams();
  pmdc::ignore_file_size_signal();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int code = run_guarded(args);
  if (const pmdc::Status finished = pmdc::finish_standard_output(); !finished) {
    code = report_lost_output(code, finished.error());
  }
  // However the run went on after a signal arrived, it was the signal that
  // ended it: the process ends by it, now that the terminal is put back.
  pmdc::end_by_arrived_signal();
  if (const int signal_number = pmdc::arrived_signal(); signal_number != 0) {
    code = pmdc::interrupted_exit_code(signal_number);
  }
  return code;
}
