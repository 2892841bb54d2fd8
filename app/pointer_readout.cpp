#include "app/pointer_readout.h"

#include <utility>

#include "app/report.h"
#include "motor/operating_point.h"

namespace pmdc {

std::optional<double> current_under_column(const CHARTCONTEXT& context, const MotorState& motor,
                                           int x) {
  const long double columns = context.MAXX - context.MINX;
  if (!(context.SCALEAMPS > 0)) return std::nullopt;
  // The inverse of the chart's MINX + AMPS * (MAXX - MINX) / SCALEAMPS.
  const long double amps_per_column = context.SCALEAMPS / columns;
  const double AMPS = static_cast<long double>(x - context.MINX) * amps_per_column;
  const long double half = amps_per_column / 2;
  if (AMPS < motor.MINAMPS - half || AMPS > motor.MAXAMPS + half) return std::nullopt;
  if (AMPS < motor.MINAMPS) return motor.MINAMPS;
  if (AMPS > motor.MAXAMPS) return motor.MAXAMPS;
  return AMPS;
}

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
  if (std::exchange(first_, false) && now_() - started_ < SETTLE) return;
  const std::optional<double> AMPS = current_under_column(context_, motor_, x);
  show(AMPS ? title_ + " | " + operating_point_summary(operating_point(motor_, *AMPS)) : title_);
}

void PointerReadout::show(const std::string& title) {
  // Every pointer move would otherwise retitle the window.
  if (title == shown_) return;
  display_.set_title(title);
  shown_ = title;
}

}  // namespace pmdc
