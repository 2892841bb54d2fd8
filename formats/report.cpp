// The report's layout, 80 columns: a name, what it is, where it came from,
// the value in the program's unit, then the same quantity in SI where the
// units differ; a second SI value goes on a line of its own below the first.
#include "formats/report.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/shown_text.h"
#include "motor/exact_decimal.h"
#include "motor/extended.h"
#include "motor/gear.h"
#include "motor/thermal.h"
#include "motor/units.h"

namespace pmdc {
namespace {

using Quantity = ReportQuantity;

constexpr std::size_t NAME_WIDTH = 8;
constexpr std::size_t WHAT_WIDTH = 19;
constexpr std::size_t SOURCE_WIDTH = 8;
constexpr std::size_t LEAD = 2 + NAME_WIDTH + WHAT_WIDTH + SOURCE_WIDTH;
constexpr std::size_t NUMBER_WIDTH = 9;
constexpr std::size_t UNIT_WIDTH = 11;
constexpr std::size_t SI_COLUMN = LEAD + NUMBER_WIDTH + 1 + UNIT_WIDTH;

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string right(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string cell(const Quantity& q) {
  return right(report_number(q.value), NUMBER_WIDTH) + " " + padded(q.unit, UNIT_WIDTH);
}

std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The lead (name, what, source) and the value; the first SI value beside
// it, any further one under that.
std::vector<std::string> lines_of(const std::string& lead, Quantity value,
                                  const std::vector<Quantity>& si) {
  std::string first = padded(lead, LEAD) + cell(value);
  std::vector<std::string> lines;
  for (const Quantity& q : si) {
    if (lines.empty()) {
      first += cell(q);
      lines.push_back(trimmed(first));
    } else {
      lines.push_back(trimmed(std::string(SI_COLUMN, ' ') + cell(q)));
    }
  }
  if (lines.empty()) lines.push_back(trimmed(first));
  return lines;
}

class Table {
 public:
  // name, what, source, the value in the program's unit, the SI values.
  Table& row(const ReportRow& r) {
    return add("  " + padded(r.name, NAME_WIDTH) + padded(r.what, WHAT_WIDTH) + r.source, r.value,
               r.si);
  }
  // An operating point has no names of its own.
  Table& point(const char* what, Quantity value, const std::vector<Quantity>& si = {}) {
    return add("  " + std::string(what), value, si);
  }
  // A line of words alone.
  Table& text(std::string line) {
    lines_.push_back(std::move(line));
    return *this;
  }
  std::vector<std::string> take_lines() { return std::move(lines_); }

 private:
  Table& add(const std::string& lead, Quantity value, const std::vector<Quantity>& si) {
    for (std::string& line : lines_of(lead, value, si)) lines_.push_back(std::move(line));
    return *this;
  }
  std::vector<std::string> lines_;
};

// The heading of a table over its value columns.
std::string heading(const std::string& title) {
  return padded(padded(title, LEAD + 2) + "program units", SI_COLUMN + 2) + "SI";
}

void add_shaft(Table& table, const ShaftPoint& s, const char* where) {
  table.text(std::string("  output shaft, ") + where)
      .point("  speed", {s.RPM, "RPM"})
      .point("  torque", {s.INOZ, "In*Oz"}, {{mnm_from_inoz(s.INOZ), "mN*m"}})
      .point("  power", {s.HP, "HP"}, {{watts_from_hp(s.HP), "W"}});
}

std::vector<std::string> heat_lines(const PointHeat& h) {
  Table table;
  if (h.winding_C) {
    table.point("steady winding temp.", {*h.winding_C, "deg C"})
        .point("winding resistance", {h.resistance_ohm, "Ohms"});
  } else {
    table.text("  steady winding temperature: none, thermal runaway: the losses grow")
        .text("  faster with the temperature than the heat flows away (the point shown")
        .text("  is the motor's at its own resistance)");
  }
  table.point("share of the limit", {h.percent_of_limit, "%"})
      .text(h.continuous ? "  within the continuous limit" : "  BEYOND the continuous limit");
  return table.take_lines();
}

std::vector<std::string> limit_lines(const MotorState& m, const ContinuousLimit& c) {
  const ThermalLimit& t = *m.thermal;
  const Winding& w = m.winding;
  Table table;
  table.point("max winding temp.", {t.max_winding_C, "deg C"})
      .point("thermal resistance", {t.resistance_K_per_W, "K/W"})
      .point("ambient temperature", {t.ambient_C, "deg C"})
      .point("copper coefficient", {w.copper_per_K, "/K"})
      .point("RC given at", {w.reference_C, "deg C"});
  if (w.magnet_per_K != 0)
    table.point("magnet coefficient", {percent_from_fraction(w.magnet_per_K), "%/K"});
  table.point("thermal current", {c.thermal_AMPS, "A"});
  if (t.nominal_current_A) table.point("nominal current", {*t.nominal_current_A, "A"});
  table.point("continuous current", {c.AMPS, "A"})
      .point("winding temperature", {c.winding_C, "deg C"})
      .point("winding resistance", {c.resistance_ohm, "Ohms"})
      .point("speed", {c.RPM, "RPM"})
      .point("output torque", {c.INOZ, "In*Oz"}, {{mnm_from_inoz(c.INOZ), "mN*m"}});
  if (c.beyond_stall) {
    table.text("  beyond the stall current at that temperature: the motor may stall for good");
  }
  if (m.gear) {
    OperatingPoint at_limit;
    at_limit.RPM = c.RPM;
    at_limit.INOZ = c.INOZ;
    ShaftPoint shaft = output_shaft(*m.gear, at_limit);
    table.text("  output shaft at the limit")
        .point("  speed", {shaft.RPM, "RPM"})
        .point("  torque", {shaft.INOZ, "In*Oz"}, {{mnm_from_inoz(shaft.INOZ), "mN*m"}});
  }
  return table.take_lines();
}

}  // namespace

std::vector<std::string> sizing_lines(const MotorState& m) {
  std::vector<std::string> lines;
  if (m.gear) {
    lines.emplace_back();
    lines.push_back(heading("Gearbox"));
    for (std::string& line :
         Table()
             .point("ratio", {m.gear->ratio, ": 1"})
             .point("efficiency", {percent_from_fraction(m.gear->efficiency), "%"})
             .take_lines()) {
      lines.push_back(std::move(line));
    }
  }
  if (const std::optional<ContinuousLimit> limit = continuous_limit(m)) {
    lines.emplace_back();
    lines.push_back(heading("Continuous limit"));
    for (std::string& line : limit_lines(m, *limit)) lines.push_back(std::move(line));
  }
  return lines;
}

std::string report_number(double value) {
  return general_number(value, 6);  // printf's %.6g
}

double report_half_unit(double value) {
  if (value == 0 || !std::isfinite(value)) return 0;
  // The exponent as printed, after rounding to the six digits.
  char text[32];
  std::snprintf(text, sizeof text, "%.5e", value);
  const char* e = std::strchr(text, 'e');
  const int exponent = e ? std::atoi(e + 1) : 0;
  return static_cast<double>(0.5L * std::pow(10.0L, exponent - 5));
}

std::vector<ReportRow> parameter_rows(const MotorState& m) {
  const ParameterSources& s = m.sources;
  return {
      {"VS", "supply voltage", source_name(s.VS), {m.VS, "V"}, {}},
      {"KE",
       "voltage constant",
       source_name(s.KE),
       {m.KE, "V/KRPM"},
       {{rpm_per_volt(m.KE), "rpm/V"}, {volt_seconds_per_radian(m.KE), "V*s/rad"}}},
      {"KT",
       "torque constant",
       source_name(s.KT),
       {m.KT, "In*Oz/A"},
       {{mnm_from_inoz(m.KT), "mN*m/A"}}},
      {"FS",
       "static friction",
       source_name(s.FS),
       {m.FS, "In*Oz"},
       {{mnm_from_inoz(m.FS), "mN*m"}}},
      {"FD",
       "damping friction",
       source_name(s.FD),
       {m.FD, "In*Oz/KRPM"},
       {{mnm_per_radian_per_second(m.FD), "mN*m/(rad/s)"}}},
      {"RC", "total resistance", source_name(s.RC), {m.RC, "Ohms"}, {}},
  };
}

std::vector<ReportRow> envelope_rows(const MotorState& m) {
  return {
      {"MINRPM", "no-load speed", "", {m.MINRPM, "RPM"}, {}},
      {"MAXRPM", "zero-current speed", "", {m.MAXRPM, "RPM"}, {}},
      {"MINAMPS", "no-load current", "", {m.MINAMPS, "A"}, {}},
      {"MAXAMPS", "stall current", "", {m.MAXAMPS, "A"}, {}},
      {"MAXINOZ", "stall torque", "", {m.MAXINOZ, "In*Oz"}, {{mnm_from_inoz(m.MAXINOZ), "mN*m"}}},
      {"AMPHP", "max power current", "", {m.AMPHP, "A"}, {}},
      {"MAXHP", "max output power", "", {m.MAXHP, "HP"}, {{watts_from_hp(m.MAXHP), "W"}}},
      {"AMPEFF", "max eff. current", "", {m.AMPEFF, "A"}, {}},
      {"MAXEFF", "max efficiency", "", {percent_from_fraction(m.MAXEFF), "%"}, {}},
  };
}

namespace {

std::vector<std::string> lines_of_rows(const std::vector<ReportRow>& rows) {
  Table table;
  for (const ReportRow& row : rows) table.row(row);
  return table.take_lines();
}

}  // namespace

std::vector<std::string> parameter_lines(const MotorState& m) {
  return lines_of_rows(parameter_rows(m));
}

std::vector<std::string> envelope_lines(const MotorState& m) {
  return lines_of_rows(envelope_rows(m));
}

std::vector<std::string> report_lines(const MotorState& m,
                                      const std::vector<std::string>& changes) {
  std::vector<std::string> lines;
  if (!changes.empty()) {
    lines.emplace_back("Run as asked");
    for (const std::string& change : changes) lines.push_back("  " + change);
    lines.emplace_back();
  }
  lines.push_back(heading("Motor parameters"));
  for (std::string& line : parameter_lines(m)) lines.push_back(std::move(line));
  lines.emplace_back();
  lines.push_back(heading("Operating envelope"));
  for (std::string& line : envelope_lines(m)) lines.push_back(std::move(line));
  for (std::string& line : sizing_lines(m)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> operating_point_lines(const SizedPoint& sized, const std::string& load) {
  const OperatingPoint& p = sized.point;
  std::vector<std::string> lines{"Operating point at " + load};
  Table table;
  table.point("current", {p.AMPS, "A"})
      .point("speed", {p.RPM, "RPM"})
      .point("output torque", {p.INOZ, "In*Oz"}, {{mnm_from_inoz(p.INOZ), "mN*m"}})
      .point("output power", {p.HP, "HP"}, {{watts_from_hp(p.HP), "W"}})
      .point("input power", {p.INPUT_WATTS, "W"})
      .point("efficiency", {percent_from_fraction(p.EFF), "%"});
  if (sized.shaft) add_shaft(table, *sized.shaft, "behind the gear");
  for (std::string& line : table.take_lines()) lines.push_back(std::move(line));
  if (sized.heat) {
    for (std::string& line : heat_lines(*sized.heat)) lines.push_back(std::move(line));
  }
  return lines;
}

ShownUnit shown_unit(Dimension dimension) {
  static constexpr struct {
    Dimension dimension;
    const char* text;
  } SHOWN[] = {
      {Dimension::voltage, "V"},
      {Dimension::current, "A"},
      {Dimension::resistance, "Ohms"},
      {Dimension::torque, "mN*m"},
      {Dimension::speed, "rpm"},
      {Dimension::torque_constant, "mN*m/A"},
      {Dimension::speed_constant, "rpm/V"},
      {Dimension::back_emf_constant, "V/krpm"},
      {Dimension::damping, "mN*m/krpm"},
      {Dimension::power, "W"},
      {Dimension::ratio, "%"},
      {Dimension::temperature, "degC"},
      {Dimension::thermal_resistance, "K/W"},
      {Dimension::speed_torque_gradient, "rpm/(mN*m)"},
      {Dimension::time, "s"},
  };
  for (const auto& shown : SHOWN) {
    if (shown.dimension != dimension) continue;
    // The factor from the one table of units.
    const Result<Unit> unit = parse_unit(shown.text);
    return {shown.text, unit ? unit->factor : 1.0L};
  }
  return {"", 1.0L};
}

std::string deviation_text(double percent) {
  char text[32];
  // What rounds to zero shows no sign.
  std::snprintf(text, sizeof text, std::fabs(percent) < 0.05 ? "%.1f %%" : "%+.1f %%",
                std::fabs(percent) < 0.05 ? 0.0 : percent);
  return text;
}

double shown_value(long double si, const ShownUnit& unit) {
  return static_cast<double>(Extended{si} / unit.factor);
}

std::vector<std::string> check_warnings(const std::vector<CheckRow>& check) {
  std::vector<std::string> lines;
  for (const CheckRow& row : check) {
    if (!row.warn()) continue;
    const ShownUnit unit = shown_unit(row.dimension);
    lines.push_back(std::string(row.what) + ": the description lists " +
                    report_number(shown_value(row.listed, unit)) + " " + unit.text +
                    ", the motor computes " + report_number(shown_value(row.computed, unit)) + " " +
                    unit.text + " (" + deviation_text(row.deviation_percent) + "): check " +
                    row.key + " for " + row.cause);
  }
  return lines;
}

std::vector<std::string> check_lines(const std::vector<CheckRow>& check) {
  std::vector<std::string> lines{
      padded(padded("Datasheet check", 2 + 28) + "   listed", 2 + 28 + 22) +
      padded("computed", 22) + "deviation"};
  for (const CheckRow& row : check) {
    const ShownUnit unit = shown_unit(row.dimension);
    const auto value = [&unit](long double si) {
      return right(report_number(shown_value(si, unit)), 9) + " " + padded(unit.text, 12);
    };
    lines.push_back(trimmed("  " + padded(row.what, 28) + value(row.listed) + value(row.computed) +
                            right(deviation_text(row.deviation_percent), 9) +
                            (row.warn() ? "  !" : "")));
  }
  if (check.empty()) lines.emplace_back("  (the description lists no value the model computes)");
  return lines;
}

std::vector<std::string> described_report_lines(const MotorState& motor, const std::string& name,
                                                const std::vector<CheckRow>& check,
                                                const std::vector<std::string>& changes) {
  std::vector<std::string> lines;
  if (!name.empty()) {
    lines.push_back("Motor: " + printable(name));
    lines.emplace_back();
  }
  for (std::string& line : report_lines(motor, changes)) lines.push_back(std::move(line));
  lines.emplace_back();
  for (std::string& line : check_lines(check)) lines.push_back(std::move(line));
  return lines;
}

std::string operating_point_summary(const OperatingPoint& p) {
  return report_number(p.AMPS) + " A, " + report_number(p.RPM) + " RPM, " + report_number(p.INOZ) +
         " In*Oz (" + report_number(mnm_from_inoz(p.INOZ)) + " mN*m), " + report_number(p.HP) +
         " HP (" + report_number(watts_from_hp(p.HP)) + " W), " +
         report_number(percent_from_fraction(p.EFF)) + " %";
}

}  // namespace pmdc
