#include "app/chart_words.h"

#include <cstdio>

namespace pmdc {
namespace {

constexpr std::string_view GAP = "  ";

std::string number(long double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6Lg", value);
  return text;
}

std::string quantity(std::string_view name, long double value, std::string_view unit) {
  std::string text(name);
  text += ' ';
  text += number(value);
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

}  // namespace

std::vector<std::string> chart_text_lines(const MotorState& m, std::size_t width) {
  const long double hp = m.MAXHP;
  std::vector<std::string> lines;
  flow({quantity("VS", m.VS, "V"), quantity("KE", m.KE, "V/KRPM"), quantity("KT", m.KT, "In*Oz/A"),
        quantity("FS", m.FS, "In*Oz"), quantity("FD", m.FD, "In*Oz/KRPM"),
        quantity("RC", m.RC, "Ohms")},
       width, lines);
  flow({"No load: " + number(m.MINRPM) + " RPM at " + number(m.MINAMPS) + " A",
        "Zero current: " + number(m.MAXRPM) + " RPM",
        "Stall: " + number(m.MAXAMPS) + " A, " + number(m.MAXINOZ) + " In*Oz",
        "Max power: " + number(hp) + " HP = " + number(hp * WH) + " W at " + number(m.AMPHP) + " A",
        "Max efficiency: " + number(100.0L * m.MAXEFF) + " % at " + number(m.AMPEFF) + " A"},
       width, lines);
  return lines;
}

}  // namespace pmdc
