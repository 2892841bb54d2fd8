// Numbers in their shortest exact form, as the single run's tables write
// them, so that a row reads back to the doubles of a single run.
#include "app/compare/catalogue.h"

#include <optional>
#include <utility>

#include "formats/curve_data.h"
#include "motor/units.h"

namespace pmdc {
namespace {

std::vector<TableField> motor_fields(const MotorState& m) {
  return {
      {"VS_V", m.VS},
      {"KE_V_per_krpm", m.KE},
      {"KE_rpm_per_V", rpm_per_volt(m.KE)},
      {"KE_V_s_per_rad", volt_seconds_per_radian(m.KE)},
      {"KT_inoz_per_A", m.KT},
      {"KT_mNm_per_A", mnm_from_inoz(m.KT)},
      {"FS_inoz", m.FS},
      {"FS_mNm", mnm_from_inoz(m.FS)},
      {"FD_inoz_per_krpm", m.FD},
      {"FD_mNm_per_rad_per_s", mnm_per_radian_per_second(m.FD)},
      {"RC_ohm", m.RC},
      {"MINRPM_rpm", m.MINRPM},
      {"MAXRPM_rpm", m.MAXRPM},
      {"MINAMPS_A", m.MINAMPS},
      {"MAXAMPS_A", m.MAXAMPS},
      {"MAXINOZ_inoz", m.MAXINOZ},
      {"MAXINOZ_mNm", mnm_from_inoz(m.MAXINOZ)},
      {"AMPHP_A", m.AMPHP},
      {"MAXHP_hp", m.MAXHP},
      {"MAXHP_W", watts_from_hp(m.MAXHP)},
      {"AMPEFF_A", m.AMPEFF},
      {"MAXEFF_percent", percent_from_fraction(m.MAXEFF)},
  };
}

constexpr const char* TEXT_KEYS[] = {"name", "file", "status", "message"};
constexpr std::size_t MESSAGE_KEY = 3;  // null for a motor that did not fail

struct Row {
  std::vector<std::string> texts;  // TEXT_KEYS in order
  std::vector<std::optional<double>> numbers;
};

std::vector<std::string> number_keys(const std::vector<LoadRequest>& loads) {
  std::vector<std::string> keys;
  for (const TableField& f : motor_fields(MotorState{})) keys.emplace_back(f.key);
  for (const LoadRequest& load : loads) {
    for (const TableField& f : point_fields(OperatingPoint{}))
      keys.push_back(load.text + " " + f.key);
  }
  return keys;
}

Row row_of(const ComparedMotor& m, std::size_t loads) {
  Row row{{m.name, m.file, m.failed() ? "failed" : "ok", m.failure}, {}};
  const std::size_t per_point = point_fields(OperatingPoint{}).size();
  if (m.failed()) {
    row.numbers.resize(motor_fields(MotorState{}).size() + loads * per_point);
    return row;
  }
  for (const TableField& f : motor_fields(*m.motor)) row.numbers.emplace_back(f.value);
  for (const std::optional<OperatingPoint>& point : m.points) {
    if (!point) {
      row.numbers.resize(row.numbers.size() + per_point);
      continue;
    }
    for (const TableField& f : point_fields(*point)) row.numbers.emplace_back(f.value);
  }
  return row;
}

// RFC 4180: a field with a comma, a quote or a line end is quoted, its
// quotes doubled.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace

std::string catalogue_csv(const std::vector<ComparedMotor>& motors,
                          const std::vector<LoadRequest>& loads) {
  std::string out;
  for (const char* key : TEXT_KEYS) {
    out += key;
    out += ',';
  }
  const std::vector<std::string> keys = number_keys(loads);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) out += ',';
    out += csv_field(keys[i]);
  }
  out += "\r\n";
  for (const ComparedMotor& motor : motors) {
    const Row row = row_of(motor, loads.size());
    for (const std::string& text : row.texts) {
      out += csv_field(text);
      out += ',';
    }
    for (std::size_t i = 0; i < row.numbers.size(); ++i) {
      if (i) out += ',';
      if (row.numbers[i]) out += shortest_number(*row.numbers[i]);
    }
    out += "\r\n";
  }
  return out;
}

std::string catalogue_json(const std::vector<ComparedMotor>& motors,
                           const std::vector<LoadRequest>& loads) {
  const std::vector<std::string> keys = number_keys(loads);
  std::string out = "[";
  const char* separator = "\n";
  for (const ComparedMotor& motor : motors) {
    const Row row = row_of(motor, loads.size());
    out += separator;
    out += "  {";
    for (std::size_t i = 0; i < row.texts.size(); ++i) {
      out += json_string(TEXT_KEYS[i]) + ": ";
      out += i == MESSAGE_KEY && !motor.failed() ? "null" : json_string(row.texts[i]);
      out += ", ";
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      out += json_string(keys[i]) + ": " +
             (row.numbers[i] ? json_number(*row.numbers[i]) : std::string("null"));
      out += i + 1 < keys.size() ? ", " : "";
    }
    out += "}";
    separator = ",\n";
  }
  return out + (motors.empty() ? "]\n" : "\n]\n");
}

}  // namespace pmdc
