// The environment settings of a run, read once at start: where the chart
// is shown, where P prints and how, where the screenshot goes.
#pragma once

#include <optional>
#include <string>

#include "app/print_settings.h"
#include "common/result.h"
#include "host/printer/device_printer.h"

namespace pmdc {

// All optional; unset or empty values keep the defaults.
struct Settings {
  std::string display = "auto";           // PMDC_DISPLAY
  std::string printer = DEFAULT_PRINTER;  // PMDC_PRINTER
  std::optional<std::string> screenshot;  // PMDC_SCREENSHOT
  PrintSettings print;                    // PMDC_PRINT_FORMAT, PMDC_PRINT_COLOR, PMDC_PAPER
};

// Reads PMDC_DISPLAY, PMDC_PRINTER, PMDC_SCREENSHOT and the print
// settings. A setting that names nothing known fails with the line for
// standard error; the run then ends with exit code 2 before anything is
// asked.
Result<Settings> settings_from_environment();

}  // namespace pmdc
