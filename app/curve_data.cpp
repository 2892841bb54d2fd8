// The curve table takes its currents from the chart's own context and
// sampling, so each row lies where the chart computed a curve point.
#include "app/curve_data.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "chart/chart_context.h"
#include "chart/curves.h"
#include "motor/units.h"

namespace pmdc {
namespace {

struct Field {
  const char* key;
  double value;
};

// The columns of the table, also the keys of a point in the JSON.
std::vector<Field> point_fields(const OperatingPoint& p) {
  return {
      {"current_A", p.AMPS},
      {"speed_rpm", p.RPM},
      {"torque_inoz", p.INOZ},
      {"torque_mNm", mnm_from_inoz(p.INOZ)},
      {"power_hp", p.HP},
      {"power_W", watts_from_hp(p.HP)},
      {"efficiency_percent", percent_from_fraction(p.EFF)},
      {"input_power_W", p.INPUT_WATTS},
  };
}

// JSON has no infinity or NaN.
std::string json_number(double value) {
  return std::isfinite(value) ? shortest_number(value) : "null";
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string json_object(const std::vector<Field>& fields,
                        std::initializer_list<std::pair<const char*, std::string>> texts = {}) {
  std::string out = "{";
  const char* separator = "";
  for (const auto& [key, text] : texts) {
    out += separator + std::string("\"") + key + "\": " + json_string(text);
    separator = ", ";
  }
  for (const Field& f : fields) {
    out += separator + std::string("\"") + f.key + "\": " + json_number(f.value);
    separator = ", ";
  }
  return out + "}";
}

std::string json_parameters(const MotorState& m) {
  const ParameterSources& s = m.sources;
  const auto source = [](Source from) {
    return std::pair("source", std::string(source_name(from)));
  };
  return "  \"parameters\": {\n"
         "    \"VS\": " +
         json_object({{"V", m.VS}}, {source(s.VS)}) +
         ",\n"
         "    \"KE\": " +
         json_object({{"V_per_krpm", m.KE},
                      {"rpm_per_V", rpm_per_volt(m.KE)},
                      {"V_s_per_rad", volt_seconds_per_radian(m.KE)}},
                     {source(s.KE)}) +
         ",\n"
         "    \"KT\": " +
         json_object({{"inoz_per_A", m.KT}, {"mNm_per_A", mnm_from_inoz(m.KT)}}, {source(s.KT)}) +
         ",\n"
         "    \"FS\": " +
         json_object({{"inoz", m.FS}, {"mNm", mnm_from_inoz(m.FS)}}, {source(s.FS)}) +
         ",\n"
         "    \"FD\": " +
         json_object(
             {{"inoz_per_krpm", m.FD}, {"mNm_per_rad_per_s", mnm_per_radian_per_second(m.FD)}},
             {source(s.FD)}) +
         ",\n"
         "    \"RC\": " +
         json_object({{"ohm", m.RC}}, {source(s.RC)}) +
         "\n"
         "  },\n";
}

std::string json_envelope(const MotorState& m) {
  return "  \"envelope\": {\n"
         "    \"MINRPM\": " +
         json_object({{"rpm", m.MINRPM}}) +
         ",\n"
         "    \"MAXRPM\": " +
         json_object({{"rpm", m.MAXRPM}}) +
         ",\n"
         "    \"MINAMPS\": " +
         json_object({{"A", m.MINAMPS}}) +
         ",\n"
         "    \"MAXAMPS\": " +
         json_object({{"A", m.MAXAMPS}}) +
         ",\n"
         "    \"MAXINOZ\": " +
         json_object({{"inoz", m.MAXINOZ}, {"mNm", mnm_from_inoz(m.MAXINOZ)}}) +
         ",\n"
         "    \"AMPHP\": " +
         json_object({{"A", m.AMPHP}}) +
         ",\n"
         "    \"MAXHP\": " +
         json_object({{"hp", m.MAXHP}, {"W", watts_from_hp(m.MAXHP)}}) +
         ",\n"
         "    \"AMPEFF\": " +
         json_object({{"A", m.AMPEFF}}) +
         ",\n"
         "    \"MAXEFF\": " +
         json_object({{"percent", percent_from_fraction(m.MAXEFF)}}) +
         "\n"
         "  },\n";
}

std::string json_points(const std::vector<NamedPoint>& points) {
  std::string out = "  \"operating_points\": [";
  const char* separator = "\n";
  for (const NamedPoint& p : points) {
    out += separator + std::string("    ") + json_object(point_fields(p.point), {{"load", p.load}});
    separator = ",\n";
  }
  return out + (points.empty() ? "],\n" : "\n  ],\n");
}

std::string json_curve(const std::vector<OperatingPoint>& table) {
  std::string out = "  \"curve\": [";
  const char* separator = "\n";
  for (const OperatingPoint& p : table) {
    out += separator + std::string("    ") + json_object(point_fields(p));
    separator = ",\n";
  }
  return out + (table.empty() ? "]\n" : "\n  ]\n");
}

}  // namespace

std::string shortest_number(double value) {
  char text[64];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

std::vector<OperatingPoint> curve_table(const MotorState& motor) {
  const CHARTCONTEXT context = make_chart_context(motor);
  // With no step the chart still draws from MINAMPS to MAXAMPS.
  const std::uint32_t steps = context.STEPS == 0 ? 1 : context.STEPS;
  std::vector<OperatingPoint> table;
  for (std::uint32_t INDEX = 0; INDEX <= steps; ++INDEX) {
    const double AMPS = CURRENT(context, motor, static_cast<std::uint16_t>(INDEX));
    if (!table.empty() && table.back().AMPS == AMPS) continue;
    table.push_back(operating_point(motor, AMPS));
  }
  return table;
}

std::string curve_csv(const std::vector<OperatingPoint>& table) {
  std::string out;
  const char* separator = "";
  for (const Field& f : point_fields(OperatingPoint{})) {
    out += separator;
    out += f.key;
    separator = ",";
  }
  out += "\r\n";
  for (const OperatingPoint& p : table) {
    separator = "";
    for (const Field& f : point_fields(p)) {
      out += separator;
      out += shortest_number(f.value);
      separator = ",";
    }
    out += "\r\n";
  }
  return out;
}

std::string motor_json(const MotorState& motor, const std::vector<NamedPoint>& points,
                       const std::vector<OperatingPoint>& table) {
  return "{\n" + json_parameters(motor) + json_envelope(motor) + json_points(points) +
         json_curve(table) + "}\n";
}

}  // namespace pmdc
