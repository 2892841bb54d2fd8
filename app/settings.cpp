/*
 * Starts from the defaults in Settings and lets each non-empty variable replace one.
 */
#include "app/settings.h"

#include "common/environment.h"

namespace pmdc {

Result<Settings> settings_from_environment() {
  Settings settings;
  if (std::string display = environment("PMDC_DISPLAY"); !display.empty()) {
    settings.display = display;
  }
  if (std::string printer = environment("PMDC_PRINTER"); !printer.empty()) {
    settings.printer = printer;
  }
  if (std::string shot = environment("PMDC_SCREENSHOT"); !shot.empty()) {
    settings.screenshot = shot;
  }
  // Has to follow the PMDC_PRINTER step, because the print settings are worked out from the
  // printer finally chosen.
  Result<PrintSettings> print = print_settings_from_environment(settings.printer);
  if (!print) return Failure{print.error()};
  settings.print = *print;
  return settings;
}

}  // namespace pmdc
