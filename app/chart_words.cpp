// Numbers in the report's form and units, so the terminal and --report
// agree; shorter than the report's table, for a few lines under a picture.
#include "app/chart_words.h"

#include "formats/report.h"
#include "motor/thermal.h"
#include "motor/units.h"

namespace pmdc {
namespace {

constexpr std::string_view GAP = "  ";

std::string quantity(std::string_view name, double value, std::string_view unit) {
  std::string text(name);
  text += ' ';
  text += report_number(value);
  text += ' ';
  text += unit;
  return text;
}

// Items joined by gaps, a new line wherever the next would pass width.
void flow(const std::vector<std::string>& items, std::size_t width,
          std::vector<std::string>& lines) {
  std::string line;
  for (const std::string& item : items) {
    if (!line.empty() && line.size() + GAP.size() + item.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += GAP;
    line += item;
  }
  if (!line.empty()) lines.push_back(line);
}

// The gear and the continuous limit (the chart's dotted CONT line), where
// the motor has them.
void sizing_words(const MotorState& m, std::size_t width, std::vector<std::string>& lines) {
  std::vector<std::string> items;
  if (m.gear) {
    items.push_back("Gear " + report_number(m.gear->ratio) + ":1 at " +
                    report_number(percent_from_fraction(m.gear->efficiency)) + " %");
  }
  if (const std::optional<ContinuousLimit> limit = continuous_limit(m)) {
    items.push_back("Continuous (CONT): " + report_number(limit->AMPS) + " A, winding " +
                    report_number(limit->winding_C) + " deg C");
  }
  if (!items.empty()) flow(items, width, lines);
}

}  // namespace

std::vector<std::string> chart_text_lines(const MotorState& m, std::size_t width) {
  std::vector<std::string> lines;
  flow({quantity("VS", m.VS, "V"), quantity("KE", m.KE, "V/KRPM"), quantity("KT", m.KT, "In*Oz/A"),
        quantity("FS", m.FS, "In*Oz"), quantity("FD", m.FD, "In*Oz/KRPM"),
        quantity("RC", m.RC, "Ohms")},
       width, lines);
  const auto n = [](double v) { return report_number(v); };
  flow({"No load: " + n(m.MINRPM) + " RPM at " + n(m.MINAMPS) + " A",
        "Zero current: " + n(m.MAXRPM) + " RPM",
        "Stall: " + n(m.MAXAMPS) + " A, " + n(m.MAXINOZ) +
            " In*Oz = " + n(mnm_from_inoz(m.MAXINOZ)) + " mN*m",
        "Max power: " + n(m.MAXHP) + " HP = " + n(watts_from_hp(m.MAXHP)) + " W at " + n(m.AMPHP) +
            " A",
        "Max efficiency: " + n(percent_from_fraction(m.MAXEFF)) + " % at " + n(m.AMPEFF) + " A"},
       width, lines);
  sizing_words(m, width, lines);
  return lines;
}

}  // namespace pmdc
