/*
 * Turns pointer positions into window titles: the column gives a current, the current an operating
 * point, and its summary is appended to the plain title. All title changes pass through show(),
 * which remembers the last one. The display and the motor are held by reference and must outlive
 * the object, whose destructor still sets the title.
 */
#include "app/pointer_readout.h"

#include <utility>

#include "chart/curve_table.h"
#include "formats/report.h"
#include "motor/operating_point.h"
#include "motor/thermal.h"

namespace pmdc {

PointerReadout::PointerReadout(Display& display, const MotorState& motor, std::string title,
                               Clock now)
    : display_(display),
      motor_(motor),
      context_(make_chart_context(motor)),
      title_(std::move(title)),
      shown_(title_),
      now_(std::move(now)),
      started_(now_()) {}

PointerReadout::~PointerReadout() {
  show(title_);
}

void PointerReadout::pointer_at(int x, int /*y*/) {
  // The exchange uses up the exception on the first report, whenever it comes. A first report
  // after 250 ms or more is shown like the rest.
  if (std::exchange(first_, false) && now_() - started_ < SETTLE) return;
  const std::optional<double> AMPS = current_under_column(context_, motor_, x);
  show(AMPS ? title_ + " | " + readout(*AMPS) : title_);
}

std::string PointerReadout::readout(double AMPS) const {
  std::string text = operating_point_summary(operating_point(motor_, AMPS));
  if (!motor_.thermal) return text;
  // The temperature the winding settles at with this current.
  const std::optional<double> T = steady_temperature_at_current(motor_, AMPS);
  return text + (T ? ", winding " + report_number(*T) + " deg C" : ", thermal runaway");
}

void PointerReadout::show(const std::string& title) {
  // Every pointer move would otherwise retitle the window.
  if (title == shown_) return;
  display_.set_title(title);
  shown_ = title;
}

}  // namespace pmdc
