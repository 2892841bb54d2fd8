// Numbers in their shortest exact form, as the single run's tables write
// them, so that a row reads back to the doubles of a single run.
#include "app/compare/catalogue.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "formats/curve_data.h"
#include "motor/thermal.h"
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

// Gear and continuous limit, where the motor has them.
std::vector<TableField> sizing_fields(const MotorState& m) {
  std::vector<TableField> fields;
  if (m.gear) {
    fields.push_back({"gear_ratio", m.gear->ratio});
    fields.push_back({"gear_efficiency_percent", percent_from_fraction(m.gear->efficiency)});
  }
  if (const std::optional<ContinuousLimit> c = continuous_limit(m)) {
    fields.push_back({"continuous_limit_current_A", c->AMPS});
    fields.push_back({"continuous_limit_torque_inoz", c->INOZ});
    fields.push_back({"continuous_limit_torque_mNm", mnm_from_inoz(c->INOZ)});
    fields.push_back({"continuous_limit_speed_rpm", c->RPM});
    fields.push_back({"continuous_limit_winding_temperature_C", c->winding_C});
  }
  return fields;
}

constexpr const char* TEXT_KEYS[] = {"name", "file", "status", "message"};
constexpr std::size_t MESSAGE_KEY = 3;  // null for a motor that did not fail

// A number, a literal (true, false; null is an empty cell) or nothing.
struct Cell {
  std::string key;
  double value = 0;
  const char* literal = nullptr;
};

std::vector<Cell> cells_of(const ComparedMotor& m, const std::vector<LoadRequest>& loads) {
  std::vector<Cell> cells;
  const auto add = [&cells](const std::string& prefix, const std::vector<TableField>& fields) {
    for (const TableField& f : fields) cells.push_back({prefix + f.key, f.value, f.literal});
  };
  if (m.failed()) {
    add("", motor_fields(MotorState{}));
    for (const LoadRequest& load : loads) add(load.text + " ", point_fields(OperatingPoint{}));
    for (Cell& cell : cells) cell.literal = "null";
    return cells;
  }
  add("", motor_fields(*m.motor));
  add("", sizing_fields(*m.motor));
  for (std::size_t i = 0; i < loads.size(); ++i) {
    const std::size_t first = cells.size();
    add(loads[i].text + " ",
        m.points[i] ? point_fields(*m.points[i]) : point_fields(OperatingPoint{}));
    if (!m.points[i]) {
      for (std::size_t k = first; k < cells.size(); ++k) cells[k].literal = "null";
    }
  }
  return cells;
}

// The columns of every motor's cells, each new one after the column it
// follows in its own motor's row: motors without a gear or thermal data
// share the columns of those that have them.
class Columns {
 public:
  void add(const std::vector<Cell>& cells) {
    if (same_as_last(cells)) return;
    std::size_t after = 0;
    for (const Cell& cell : cells) {
      auto at = std::find(keys_.begin(), keys_.end(), cell.key);
      if (at == keys_.end())
        at = keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(after), cell.key);
      after = static_cast<std::size_t>(at - keys_.begin()) + 1;
    }
    last_.clear();
    for (const Cell& cell : cells) last_.push_back(cell.key);
  }
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  bool same_as_last(const std::vector<Cell>& cells) const {
    if (cells.size() != last_.size()) return false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].key != last_[i]) return false;
    }
    return true;
  }
  std::vector<std::string> keys_;
  std::vector<std::string> last_;
};

struct Table {
  std::vector<std::string> keys;
  std::vector<std::vector<Cell>> rows;  // each as wide as keys, in their order
};

Table table_of(const std::vector<ComparedMotor>& motors, const std::vector<LoadRequest>& loads) {
  Table table;
  Columns columns;
  for (const ComparedMotor& m : motors) {
    table.rows.push_back(cells_of(m, loads));
    columns.add(table.rows.back());
  }
  table.keys = columns.keys();
  for (std::vector<Cell>& row : table.rows) {
    if (row.size() == table.keys.size()) continue;
    std::vector<Cell> wide(table.keys.size());
    for (std::size_t k = 0; k < wide.size(); ++k) wide[k] = {table.keys[k], 0, "null"};
    for (Cell& cell : row) {
      const auto at = std::find(table.keys.begin(), table.keys.end(), cell.key);
      wide[static_cast<std::size_t>(at - table.keys.begin())] = std::move(cell);
    }
    row = std::move(wide);
  }
  return table;
}

// The length of the UTF-8 sequence at text[i], or 0 where none starts.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  const std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // No overlong three- or four-byte forms, no surrogates, nothing past U+10FFFF.
  const unsigned char second = byte(i + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return n;
}

// JSON is UTF-8: a file name in another encoding keeps its other bytes,
// each byte that starts no character becoming U+FFFD.
std::string as_utf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8_length(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::vector<std::string> texts_of(const ComparedMotor& m) {
  return {m.name, m.file, m.failed() ? "failed" : "ok", m.failure};
}

// RFC 4180: a field with a comma, a quote or a line end is quoted, its
// quotes doubled. A name is outside text: one a spreadsheet would take for
// a formula gets an apostrophe first, so opening the table runs nothing.
std::string csv_field(const std::string& raw) {
  const bool formula =
      !raw.empty() && std::string_view("=+-@\t\r").find(raw.front()) != std::string_view::npos;
  const std::string text = formula ? "'" + raw : raw;
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string csv_cell(const Cell& cell) {
  if (!cell.literal) return shortest_number(cell.value);
  return std::string_view(cell.literal) == "null" ? std::string() : std::string(cell.literal);
}

std::string json_cell(const Cell& cell) {
  return cell.literal ? std::string(cell.literal) : json_number(cell.value);
}

}  // namespace

std::string catalogue_csv(const std::vector<ComparedMotor>& motors,
                          const std::vector<LoadRequest>& loads) {
  const Table table = table_of(motors, loads);
  std::string out;
  for (const char* key : TEXT_KEYS) {
    out += key;
    out += ',';
  }
  for (std::size_t i = 0; i < table.keys.size(); ++i) {
    if (i) out += ',';
    out += csv_field(table.keys[i]);
  }
  out += "\r\n";
  for (std::size_t r = 0; r < motors.size(); ++r) {
    for (const std::string& text : texts_of(motors[r])) {
      out += csv_field(text);
      out += ',';
    }
    const std::vector<Cell>& row = table.rows[r];
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) out += ',';
      out += csv_cell(row[i]);
    }
    out += "\r\n";
  }
  return out;
}

std::string catalogue_json(const std::vector<ComparedMotor>& motors,
                           const std::vector<LoadRequest>& loads) {
  const Table table = table_of(motors, loads);
  std::string out = "[";
  const char* separator = "\n";
  for (std::size_t r = 0; r < motors.size(); ++r) {
    out += separator;
    out += "  {";
    const std::vector<std::string> texts = texts_of(motors[r]);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      out += json_string(TEXT_KEYS[i]) + ": ";
      out += i == MESSAGE_KEY && !motors[r].failed() ? "null" : json_string(as_utf8(texts[i]));
      out += ", ";
    }
    const std::vector<Cell>& row = table.rows[r];
    for (std::size_t i = 0; i < row.size(); ++i) {
      out += json_string(row[i].key) + ": " + json_cell(row[i]);
      out += i + 1 < row.size() ? ", " : "";
    }
    out += "}";
    separator = ",\n";
  }
  return out + (motors.empty() ? "]\n" : "\n]\n");
}

}  // namespace pmdc
