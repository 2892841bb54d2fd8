// The curve table's text forms: CSV records and the JSON document.
#include "formats/curve_data.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "motor/exact_decimal.h"
#include "motor/gear.h"
#include "motor/thermal.h"
#include "motor/units.h"

namespace pmdc {

std::vector<TableField> point_fields(const OperatingPoint& p) {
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

namespace {

const char* truth(bool value) {
  return value ? "true" : "false";
}

}  // namespace

// The sized point's columns follow the plain ones, only where the motor has
// a gear or thermal data.
std::vector<TableField> point_fields(const SizedPoint& sized) {
  std::vector<TableField> fields = point_fields(sized.point);
  if (const std::optional<ShaftPoint>& s = sized.shaft) {
    fields.push_back({"output_speed_rpm", s->RPM});
    fields.push_back({"output_torque_inoz", s->INOZ});
    fields.push_back({"output_torque_mNm", mnm_from_inoz(s->INOZ)});
    fields.push_back({"output_power_W", watts_from_hp(s->HP)});
  }
  if (const std::optional<PointHeat>& h = sized.heat) {
    const char* none = h->winding_C ? nullptr : "null";
    fields.push_back({"winding_temperature_C", h->winding_C.value_or(0), none});
    fields.push_back({"winding_resistance_ohm", h->resistance_ohm, none});
    fields.push_back({"continuous_percent", h->percent_of_limit});
    fields.push_back({"continuous", 0, truth(h->continuous)});
  }
  return fields;
}

std::string json_number(double value) {
  return std::isfinite(value) ? shortest_number(value) : "null";
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char HEX[] = "0123456789abcdef";
      out += "\\u00";
      out += HEX[(c >> 4) & 0xF];
      out += HEX[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

std::string json_object(const std::vector<TableField>& fields,
                        std::initializer_list<std::pair<const char*, std::string>> texts = {}) {
  std::string out = "{";
  const char* separator = "";
  for (const auto& [key, text] : texts) {
    out += separator + std::string("\"") + key + "\": " + json_string(text);
    separator = ", ";
  }
  for (const TableField& f : fields) {
    out += separator + std::string("\"") + f.key +
           "\": " + (f.literal ? f.literal : json_number(f.value));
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

std::string json_curve(const std::vector<SizedPoint>& table) {
  std::string out = "  \"curve\": [";
  const char* separator = "\n";
  for (const SizedPoint& p : table) {
    out += separator + std::string("    ") + json_object(point_fields(p));
    separator = ",\n";
  }
  return out + (table.empty() ? "]\n" : "\n  ]\n");
}

// What the options changed, as the report says it.
std::string json_changes(const std::vector<std::string>& changes) {
  if (changes.empty()) return {};
  std::string out = "  \"run_as_asked\": [";
  const char* separator = "";
  for (const std::string& change : changes) {
    out += separator + json_string(change);
    separator = ", ";
  }
  return out + "],\n";
}

std::string json_limit(const MotorState& m, const ThermalLimit& t, const ContinuousLimit& c) {
  std::vector<TableField> fields{
      {"max_winding_temperature_C", t.max_winding_C},
      {"thermal_resistance_K_per_W", t.resistance_K_per_W},
      {"ambient_temperature_C", t.ambient_C},
      {"resistance_temperature_C", m.winding.reference_C},
      {"copper_temperature_coefficient_per_K", m.winding.copper_per_K},
      {"magnet_temperature_coefficient_percent_per_K",
       percent_from_fraction(m.winding.magnet_per_K)},
      {"thermal_current_A", c.thermal_AMPS},
      {"nominal_current_A", t.nominal_current_A.value_or(0),
       t.nominal_current_A ? nullptr : "null"},
      {"current_A", c.AMPS},
      {"winding_temperature_C", c.winding_C},
      {"winding_resistance_ohm", c.resistance_ohm},
      {"speed_rpm", c.RPM},
      {"torque_inoz", c.INOZ},
      {"torque_mNm", mnm_from_inoz(c.INOZ)},
      {"beyond_stall", 0, truth(c.beyond_stall)},
  };
  if (m.gear) {
    OperatingPoint at_limit;
    at_limit.RPM = c.RPM;
    at_limit.INOZ = c.INOZ;
    const ShaftPoint shaft = output_shaft(*m.gear, at_limit);
    fields.push_back({"output_speed_rpm", shaft.RPM});
    fields.push_back({"output_torque_inoz", shaft.INOZ});
    fields.push_back({"output_torque_mNm", mnm_from_inoz(shaft.INOZ)});
  }
  return "  \"continuous_limit\": " + json_object(fields) + ",\n";
}

// The gear and the continuous limit, where the motor has them.
std::string json_sizing(const MotorState& m) {
  std::string out;
  if (m.gear) {
    out += "  \"gear\": " +
           json_object({{"ratio", m.gear->ratio},
                        {"efficiency_percent", percent_from_fraction(m.gear->efficiency)}}) +
           ",\n";
  }
  if (const std::optional<ContinuousLimit> limit = continuous_limit(m)) {
    out += json_limit(m, *m.thermal, *limit);
  }
  return out;
}

std::string json_check(const std::vector<CheckRow>& check) {
  std::string out = "  \"datasheet_check\": [";
  const char* separator = "\n";
  for (const CheckRow& row : check) {
    out += separator + std::string("    ") +
           json_object({{"listed", static_cast<double>(row.listed)},
                        {"computed", static_cast<double>(row.computed)},
                        {"deviation_percent", row.deviation_percent},
                        {"warning", 0, row.warn() ? "true" : "false"}},
                       {{"key", row.key},
                        {"what", row.what},
                        {"si_unit", dimension_info(row.dimension).si_unit}});
    separator = ",\n";
  }
  return out + (check.empty() ? "],\n" : "\n  ],\n");
}

// The fewest significant digits of a finite, nonzero magnitude that read
// back to it, and the decimal exponent of the first.
using ShortestDigits = DecimalDigits;

// The digits rounded to count places read back to the magnitude.
bool reads_back(const DecimalDigits& exact, int count, double magnitude, ShortestDigits& text) {
  text = rounded_to_even(exact, count);
  return decimal_to_double(text.digits, text.exponent - count + 1) == magnitude;
}

ShortestDigits shortest_digits(double magnitude) {
  // More digits never read back worse, so the search starts where most
  // computed values land: 15 digits, or up to the 17 that always do. Where
  // 15 read back, fewer do exactly when the 15 end in zeros: a double lies
  // within 2^-53 of itself relatively, far inside half a unit of a 15th
  // digit, so its rounding to 15 digits is the shorter number padded. A
  // subnormal has fewer bits: there the digits are taken off one by one.
  const DecimalDigits exact = exact_decimal(magnitude);
  ShortestDigits shortest;
  int count = 15;
  const bool fifteen = reads_back(exact, count, magnitude, shortest);
  if (fifteen && magnitude < DBL_MIN) {
    while (count > 1 && reads_back(exact, count - 1, magnitude, shortest)) --count;
    reads_back(exact, count, magnitude, shortest);
  } else if (!fifteen) {
    while (count < 17 && !reads_back(exact, count + 1, magnitude, shortest)) ++count;
    ++count;
    reads_back(exact, count, magnitude, shortest);
  }
  if (fifteen && magnitude >= DBL_MIN) {
    while (shortest.digits.size() > 1 && shortest.digits.back() == '0') shortest.digits.pop_back();
  }
  return shortest;
}

}  // namespace

// Not std::to_chars: the browser build's C++ library has none for double.
// The same text: the shorter of the plain and the exponent form of the
// shortest digits (the plain one on a tie).
std::string shortest_number(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0";
  const auto [digits, exponent] = shortest_digits(std::fabs(value));
  const auto count = static_cast<int>(digits.size());
  std::string plain;
  if (exponent >= count - 1) {
    // A whole number is written with all its digits, exact, not padded.
    const DecimalDigits whole = exact_decimal(std::fabs(value));
    plain = whole.digits;
    plain.resize(static_cast<std::size_t>(whole.exponent) + 1, '0');
  } else if (exponent >= 0) {
    const std::size_t point = static_cast<std::size_t>(exponent) + 1;
    plain = digits.substr(0, point) + "." + digits.substr(point);
  } else {
    plain.append("0.").append(static_cast<std::size_t>(-exponent) - 1, '0').append(digits);
  }
  const std::string size = std::to_string(exponent < 0 ? -exponent : exponent);
  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific.append(".").append(digits, 1);
  scientific.append(exponent < 0 ? "e-" : "e+").append(size.size() < 2 ? "0" : "").append(size);
  return sign + (plain.size() <= scientific.size() ? plain : scientific);
}

std::string curve_csv(const std::vector<SizedPoint>& table) {
  std::string out;
  const char* separator = "";
  for (const TableField& f : point_fields(table.empty() ? SizedPoint{} : table.front())) {
    out += separator;
    out += f.key;
    separator = ",";
  }
  out += "\r\n";
  for (const SizedPoint& p : table) {
    separator = "";
    for (const TableField& f : point_fields(p)) {
      out += separator;
      // An empty cell where JSON has null.
      if (f.literal) {
        if (std::string_view(f.literal) != "null") out += f.literal;
      } else {
        out += shortest_number(f.value);
      }
      separator = ",";
    }
    out += "\r\n";
  }
  return out;
}

std::string motor_json(const MotorState& motor, const std::vector<NamedPoint>& points,
                       const std::vector<SizedPoint>& table,
                       const std::vector<std::string>& changes, const DatasheetResults* datasheet) {
  const std::string name =
      datasheet ? "  \"name\": " + json_string(datasheet->name) + ",\n" : std::string();
  const std::string check = datasheet ? json_check(datasheet->check) : std::string();
  return "{\n" + name + json_changes(changes) + json_parameters(motor) + json_envelope(motor) +
         check + json_sizing(motor) + json_points(points) + json_curve(table) + "}\n";
}

}  // namespace pmdc
