/*
 * Renders the screen in the chosen format, then flushes before reading what the printer reports
 * into one outcome.
 */
#include "printout/print_chart.h"

#include "printout/hardcopy.h"

namespace pmdc {

PrintOutcome print_chart(Bgi& bgi, Printer& LST, const PageSettings& settings) {
  if (settings.format == PrintFormat::escp) {
    PRINTHARDCOPY(bgi, LST);
  } else {
    print_page(bgi, LST, settings);
  }
  LST.flush();
  return PrintOutcome{LST.status(), LST.delivery(), LST.command_output()};
}

}  // namespace pmdc
