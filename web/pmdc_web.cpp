// The page's way into the program: plain C functions the page's script
// calls through the module, each handing back text or the chart's bytes.
// The page owns the fields; this side keeps the last motor and its chart.
#include <optional>
#include <string>

#include "chart/curve_table.h"
#include "formats/curve_data.h"
#include "formats/data_file.h"
#include "web/entry_page.h"
#include "web/session.h"

using pmdc::web::hand_back;
using Page = pmdc::web::EntryPage;

namespace {

Page& page() {
  return pmdc::web::entry_page();
}

}  // namespace

extern "C" {

// fields: "KEY=value" lines. The state as JSON, without the report; the
// chart is drawn when the motor is solved.
const char* pmdc_update(const char* fields) {
  Page& p = page();
  p.state = pmdc::web::evaluate(pmdc::web::fields_from_lines(fields));
  p.drawn = p.state.motor && p.picture.draw(*p.state.motor);
  return hand_back(pmdc::web::state_json(p.state, p.drawn, false));
}

// The last motor's report as JSON, or "null" when none was solved.
const char* pmdc_report() {
  const Page& p = page();
  if (!p.state.motor) return hand_back("null");
  return hand_back(pmdc::web::report_json(*p.state.motor));
}

// 640 x 480 RGBA bytes of the last chart drawn.
const unsigned char* pmdc_pixels() {
  return page().picture.rgba();
}

// The operating point at chart column x, JSON or "null".
const char* pmdc_point(int x) {
  const Page& p = page();
  if (!p.drawn) return hand_back("null");
  return hand_back(pmdc::web::point_json(*p.state.motor, x));
}

// The files of the last motor: 0 the CSV, 1 the JSON, 2 the motor data file.
const char* pmdc_file(int kind) {
  const Page& p = page();
  if (!p.state.motor) return hand_back("");
  const pmdc::MotorState& motor = *p.state.motor;
  switch (kind) {
    case 0:
      return hand_back(pmdc::curve_csv(pmdc::curve_table(motor)));
    case 1:
      return hand_back(pmdc::motor_json(motor, {}, pmdc::curve_table(motor)));
    case 2:
      return hand_back(pmdc::format_data_file(motor));
    default:
      return hand_back("");
  }
}

}  // extern "C"
