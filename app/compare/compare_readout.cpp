/*
 * Turns the pointer's column on the comparison chart into a torque and puts the current, speed and
 * efficiency of each charted motor at that torque into the window title. The last title set is
 * remembered, so a move that changes no text makes no call to the display.
 */
#include "app/compare/compare_readout.h"

#include <utility>

#include "formats/report.h"
#include "motor/operating_point.h"
#include "motor/units.h"

namespace pmdc {

std::string comparison_readout(const CHARTCONTEXT& context, const std::vector<ChartedMotor>& motors,
                               int x) {
  const std::optional<double> INOZ = torque_under_column(context, x);
  if (!INOZ) return {};
  std::string text =
      report_number(*INOZ) + " In*Oz (" + report_number(mnm_from_inoz(*INOZ)) + " mN*m):";
  std::string_view separator = " ";
  for (const ChartedMotor& m : motors) {
    text.append(separator).append(m.name);
    separator = "; ";
    const std::optional<OperatingPoint> p = operating_point_at(*m.motor, Load::torque, *INOZ);
    if (!p) {
      text.append(" beyond stall");
      continue;
    }
    text.append(" ").append(report_number(p->AMPS)).append(" A ");
    text.append(report_number(p->RPM)).append(" RPM ");
    text.append(report_number(percent_from_fraction(p->EFF))).append(" %");
  }
  return text;
}

// The motors are held by reference and must outlive this object. The title must already be on the
// window: shown_ starts equal to it, and show() skips a text equal to shown_.
CompareReadout::CompareReadout(Display& display, const std::vector<ChartedMotor>& motors,
                               std::string title, Clock now)
    : display_(display),
      motors_(motors),
      context_(comparison_context(motors)),
      title_(std::move(title)),
      shown_(title_),
      now_(std::move(now)),
      started_(now_()) {}

CompareReadout::~CompareReadout() {
  show(title_);
}

void CompareReadout::pointer_at(int x, int /*y*/) {
  // The flag is cleared whatever the time, so at most one report is dropped: a first one at 100 ms
  // is, a second one at 120 ms is not.
  if (std::exchange(first_, false) && now_() - started_ < SETTLE) return;
  const std::string readout = comparison_readout(context_, motors_, x);
  show(readout.empty() ? title_ : title_ + " | " + readout);
}

void CompareReadout::show(const std::string& title) {
  if (title == shown_) return;
  display_.set_title(title);
  shown_ = title;
}

}  // namespace pmdc
