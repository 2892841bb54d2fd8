#include "app/pointer_readout.h"

#include <utility>

#include "chart/curve_table.h"
#include "formats/report.h"
#include "motor/operating_point.h"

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
