// The report's layout: a name, what it is, where it came from, the value in
// the program's unit, then the same quantity in SI where the units differ.
#include "app/report.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "motor/units.h"

namespace pmdc {
namespace {

// A number with the unit to print after it. The unit is a borrowed pointer, here to string
// literals, so nothing is copied or freed.
struct Quantity {
  double value;
  const char* unit;
};

// Text that is already wider is kept whole rather than cut, which pushes the columns after it to
// the right.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string right(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// A cell is 11 + 1 + 15 = 27 characters wide. heading() uses the same 27 between its two labels,
// so the widths must change together.
std::string cell(const Quantity& q) {
  return right(report_number(q.value), 11) + " " + padded(q.unit, 15);
}

// These widths, with the indent of two, put the first value cell of a parameter row at column 45.
// report_lines adds up the same numbers for its headings.
constexpr std::size_t NAME_WIDTH = 8;
constexpr std::size_t WHAT_WIDTH = 27;
constexpr std::size_t SOURCE_WIDTH = 8;

// The last cell is padded like the others, so without this each line would end in blanks.
std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The SI cells follow in the order given; an empty list leaves the program's value alone, as for
// volts and amperes.
std::string values(Quantity value, std::initializer_list<Quantity> si) {
  std::string text = cell(value);
  for (const Quantity& q : si) text += cell(q);
  return text;
}

// name, what, source, the value in the program's unit, the SI values.
std::string row(const char* name, const char* what, const char* source, Quantity value,
                std::initializer_list<Quantity> si = {}) {
  return trimmed("  " + padded(name, NAME_WIDTH) + padded(what, WHAT_WIDTH) +
                 padded(source, SOURCE_WIDTH) + values(value, si));
}

// An operating point has no names of its own.
std::string point_row(const char* what, Quantity value, std::initializer_list<Quantity> si = {}) {
  // The label gets 27 - 8 = 19 characters, as there is neither a name nor a source column to fill.
  return trimmed("  " + padded(what, WHAT_WIDTH - SOURCE_WIDTH) + values(value, si));
}

// The heading of a table over its value columns.
std::string heading(const std::string& title, std::size_t lead) {
  // The four extra characters set the labels a little inside the right-aligned number column. With
  // a lead of 45 the first label starts at 49 and "SI" at 49 + 27 = 76, which is likewise four
  // into the second cell at 72.
  return trimmed(padded(title, lead + 4) + padded("program units", 27) + "SI");
}

}  // namespace

std::string report_number(double value) {
  char text[32];
  // Six significant digits, without trailing zeros: 0.0123456789 prints as 0.0123457 and 1234567
  // as 1.23457e+06. The longest such text fits the buffer easily.
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::vector<std::string> parameter_lines(const MotorState& m) {
  // Each parameter has its own source, so a row must take its value and its source from the same
  // name.
  const ParameterSources& s = m.sources;
  return {
      row("VS", "supply voltage", source_name(s.VS), {m.VS, "V"}),
      row("KE", "voltage constant", source_name(s.KE), {m.KE, "V/KRPM"},
          {{rpm_per_volt(m.KE), "rpm/V"}, {volt_seconds_per_radian(m.KE), "V*s/rad"}}),
      row("KT", "torque constant", source_name(s.KT), {m.KT, "In*Oz/A"},
          {{mnm_from_inoz(m.KT), "mN*m/A"}}),
      row("FS", "static drag friction", source_name(s.FS), {m.FS, "In*Oz"},
          {{mnm_from_inoz(m.FS), "mN*m"}}),
      row("FD", "damping friction", source_name(s.FD), {m.FD, "In*Oz/KRPM"},
          {{mnm_per_radian_per_second(m.FD), "mN*m/(rad/s)"}}),
      row("RC", "total resistance", source_name(s.RC), {m.RC, "Ohms"}),
  };
}

std::vector<std::string> envelope_lines(const MotorState& m) {
  // The empty source still fills its column, which keeps these values under those of the parameter
  // table. MAXEFF is held as a fraction and converted to percent for printing.
  return {
      row("MINRPM", "no-load speed", "", {m.MINRPM, "RPM"}),
      row("MAXRPM", "speed at zero current", "", {m.MAXRPM, "RPM"}),
      row("MINAMPS", "no-load current", "", {m.MINAMPS, "A"}),
      row("MAXAMPS", "stall current", "", {m.MAXAMPS, "A"}),
      row("MAXINOZ", "stall torque", "", {m.MAXINOZ, "In*Oz"},
          {{mnm_from_inoz(m.MAXINOZ), "mN*m"}}),
      row("AMPHP", "current at maximum power", "", {m.AMPHP, "A"}),
      row("MAXHP", "maximum output power", "", {m.MAXHP, "HP"}, {{watts_from_hp(m.MAXHP), "W"}}),
      row("AMPEFF", "current at max. efficiency", "", {m.AMPEFF, "A"}),
      row("MAXEFF", "maximum efficiency", "", {percent_from_fraction(m.MAXEFF), "%"}),
  };
}

std::vector<std::string> report_lines(const MotorState& m) {
  constexpr std::size_t lead = 2 + NAME_WIDTH + WHAT_WIDTH + SOURCE_WIDTH;
  std::vector<std::string> lines{heading("Motor parameters", lead)};
  // The temporary vector lives until the loop ends, so its lines can be moved out instead of
  // copied.
  for (std::string& line : parameter_lines(m)) lines.push_back(std::move(line));
  lines.emplace_back();
  lines.push_back(heading("Operating envelope", lead));
  for (std::string& line : envelope_lines(m)) lines.push_back(std::move(line));
  return lines;
}

// load is printed in the heading as passed in, so several points in one output can be told apart
// by what the user typed.
std::vector<std::string> operating_point_lines(const OperatingPoint& p, const std::string& load) {
  return {
      "Operating point at " + load,
      point_row("current", {p.AMPS, "A"}),
      point_row("speed", {p.RPM, "RPM"}),
      point_row("output torque", {p.INOZ, "In*Oz"}, {{mnm_from_inoz(p.INOZ), "mN*m"}}),
      point_row("output power", {p.HP, "HP"}, {{watts_from_hp(p.HP), "W"}}),
      point_row("input power", {p.INPUT_WATTS, "W"}),
      point_row("efficiency", {percent_from_fraction(p.EFF), "%"}),
  };
}

// Packs the same point into a single line without padding, with torque and power repeated in SI
// units in brackets. Input power is left out.
std::string operating_point_summary(const OperatingPoint& p) {
  return report_number(p.AMPS) + " A, " + report_number(p.RPM) + " RPM, " + report_number(p.INOZ) +
         " In*Oz (" + report_number(mnm_from_inoz(p.INOZ)) + " mN*m), " + report_number(p.HP) +
         " HP (" + report_number(watts_from_hp(p.HP)) + " W), " +
         report_number(percent_from_fraction(p.EFF)) + " %";
}

}  // namespace pmdc
