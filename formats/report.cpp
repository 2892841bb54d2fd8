// The report's layout, 80 columns: a name, what it is, where it came from,
// the value in the program's unit, then the same quantity in SI where the
// units differ; a second SI value goes on a line of its own below the first.
#include "formats/report.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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

}  // namespace

std::string report_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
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

std::vector<std::string> report_lines(const MotorState& m) {
  std::vector<std::string> lines{heading("Motor parameters")};
  for (std::string& line : parameter_lines(m)) lines.push_back(std::move(line));
  lines.emplace_back();
  lines.push_back(heading("Operating envelope"));
  for (std::string& line : envelope_lines(m)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> operating_point_lines(const OperatingPoint& p, const std::string& load) {
  std::vector<std::string> lines{"Operating point at " + load};
  for (std::string& line :
       Table()
           .point("current", {p.AMPS, "A"})
           .point("speed", {p.RPM, "RPM"})
           .point("output torque", {p.INOZ, "In*Oz"}, {{mnm_from_inoz(p.INOZ), "mN*m"}})
           .point("output power", {p.HP, "HP"}, {{watts_from_hp(p.HP), "W"}})
           .point("input power", {p.INPUT_WATTS, "W"})
           .point("efficiency", {percent_from_fraction(p.EFF), "%"})
           .take_lines()) {
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string operating_point_summary(const OperatingPoint& p) {
  return report_number(p.AMPS) + " A, " + report_number(p.RPM) + " RPM, " + report_number(p.INOZ) +
         " In*Oz (" + report_number(mnm_from_inoz(p.INOZ)) + " mN*m), " + report_number(p.HP) +
         " HP (" + report_number(watts_from_hp(p.HP)) + " W), " +
         report_number(percent_from_fraction(p.EFF)) + " %";
}

}  // namespace pmdc
