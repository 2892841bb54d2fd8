// Every number through report_number, so a column shows the very digits of
// the motor's own --report.
#include "app/compare/side_by_side.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

#include "common/shown_text.h"
#include "formats/report.h"
#include "motor/thermal.h"
#include "motor/units.h"

namespace pmdc {
namespace {

constexpr std::size_t LABEL_WIDTH = 19;
constexpr std::size_t COLUMN_WIDTH = 20;  // a gap and 19 characters

std::string right(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The end of a long name tells motors apart better than its start.
std::string fitted(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  return "..." + text.substr(text.size() - (width - 3));
}

std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

using Cell = double (*)(const MotorState&);

struct Row {
  const char* label;
  Cell cell;
};

const std::vector<Row>& parameter_rows() {
  static const std::vector<Row> rows{
      {"VS V", [](const MotorState& m) { return m.VS; }},
      {"KE V*s/rad", [](const MotorState& m) { return volt_seconds_per_radian(m.KE); }},
      {"KE rpm/V", [](const MotorState& m) { return rpm_per_volt(m.KE); }},
      {"KT mN*m/A", [](const MotorState& m) { return mnm_from_inoz(m.KT); }},
      {"FS mN*m", [](const MotorState& m) { return mnm_from_inoz(m.FS); }},
      {"FD mN*m/(rad/s)", [](const MotorState& m) { return mnm_per_radian_per_second(m.FD); }},
      {"RC Ohms", [](const MotorState& m) { return m.RC; }},
  };
  return rows;
}

const std::vector<Row>& envelope_rows() {
  static const std::vector<Row> rows{
      {"no-load rpm", [](const MotorState& m) { return m.MINRPM; }},
      {"no-load A", [](const MotorState& m) { return m.MINAMPS; }},
      {"zero-current rpm", [](const MotorState& m) { return m.MAXRPM; }},
      {"stall A", [](const MotorState& m) { return m.MAXAMPS; }},
      {"stall mN*m", [](const MotorState& m) { return mnm_from_inoz(m.MAXINOZ); }},
      {"max power W", [](const MotorState& m) { return watts_from_hp(m.MAXHP); }},
      {"  at A", [](const MotorState& m) { return m.AMPHP; }},
      {"max efficiency %", [](const MotorState& m) { return percent_from_fraction(m.MAXEFF); }},
      {"  at A", [](const MotorState& m) { return m.AMPEFF; }},
  };
  return rows;
}

using PointCell = double (*)(const OperatingPoint&);

struct PointRow {
  const char* label;
  PointCell cell;
};

constexpr PointRow POINT_ROWS[] = {
    {"current A", [](const OperatingPoint& p) { return p.AMPS; }},
    {"speed rpm", [](const OperatingPoint& p) { return p.RPM; }},
    {"torque mN*m", [](const OperatingPoint& p) { return mnm_from_inoz(p.INOZ); }},
    {"output power W", [](const OperatingPoint& p) { return watts_from_hp(p.HP); }},
    {"efficiency %", [](const OperatingPoint& p) { return percent_from_fraction(p.EFF); }},
};

// The rows a sized point adds, each a text (empty where the point has no
// such value).
struct SizedRow {
  const char* label;
  std::string (*text)(const SizedPoint&);
};

const std::vector<SizedRow>& shaft_rows() {
  static const std::vector<SizedRow> rows{
      {"output shaft rpm",
       [](const SizedPoint& p) { return p.shaft ? report_number(p.shaft->RPM) : std::string(); }},
      {"output shaft mN*m",
       [](const SizedPoint& p) {
         return p.shaft ? report_number(mnm_from_inoz(p.shaft->INOZ)) : std::string();
       }},
  };
  return rows;
}

const std::vector<SizedRow>& heat_rows() {
  static const std::vector<SizedRow> rows{
      {"winding C",
       [](const SizedPoint& p) {
         if (!p.heat) return std::string();
         return p.heat->winding_C ? report_number(*p.heat->winding_C) : std::string("runaway");
       }},
      {"of the limit %",
       [](const SizedPoint& p) {
         return p.heat ? report_number(p.heat->percent_of_limit) : std::string();
       }},
      {"continuous",
       [](const SizedPoint& p) {
         return p.heat ? std::string(p.heat->continuous ? "yes" : "no") : std::string();
       }},
  };
  return rows;
}

class Block {
 public:
  explicit Block(std::vector<const ComparedMotor*> motors) : motors_(std::move(motors)) {}

  // The label and one cell per motor, each cell's text given by text_of.
  void line(const std::string& label,
            const std::function<std::string(const ComparedMotor&)>& text_of) {
    std::string line = "  " + label;
    line.resize(LABEL_WIDTH, ' ');
    for (const ComparedMotor* m : motors_) {
      line += right(fitted(text_of(*m), COLUMN_WIDTH - 1), COLUMN_WIDTH);
    }
    lines_.push_back(trimmed(line));
  }
  void heading(const std::string& text, const char* failed_word) {
    std::string line = text;
    if (line.size() < LABEL_WIDTH) line.resize(LABEL_WIDTH, ' ');
    for (const ComparedMotor* m : motors_) {
      line += right(m->failed() ? failed_word : "", COLUMN_WIDTH);
    }
    lines_.push_back(trimmed(line));
  }
  void rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      line(row.label, [&row](const ComparedMotor& m) {
        return m.failed() ? std::string() : report_number(row.cell(*m.motor));
      });
    }
  }
  void point(std::size_t load, const LoadRequest& request) {
    for (const PointRow& row : POINT_ROWS) {
      const bool first = &row == &POINT_ROWS[0];
      line(row.label, [&](const ComparedMotor& m) {
        if (m.failed()) return std::string();
        const std::optional<SizedPoint>& p = m.points[load];
        if (!p)
          return std::string(!first                             ? ""
                             : request.output && !m.motor->gear ? "no gear"
                                                                : "outside envelope");
        return report_number(row.cell(p->point));
      });
    }
    const auto any = [&](auto has) {
      return std::any_of(motors_.begin(), motors_.end(), [&](const ComparedMotor* m) {
        return !m->failed() && m->points[load] && has(*m->points[load]);
      });
    };
    if (any([](const SizedPoint& p) { return p.shaft.has_value(); })) sized(load, shaft_rows());
    if (any([](const SizedPoint& p) { return p.heat.has_value(); })) sized(load, heat_rows());
  }
  void sized(std::size_t load, const std::vector<SizedRow>& rows) {
    for (const SizedRow& row : rows) {
      line(row.label, [&](const ComparedMotor& m) {
        const std::optional<SizedPoint>& p = m.failed() ? std::nullopt : m.points[load];
        return p ? row.text(*p) : std::string();
      });
    }
  }
  void gear() {
    if (std::none_of(motors_.begin(), motors_.end(),
                     [](const ComparedMotor* m) { return !m->failed() && m->motor->gear; })) {
      return;
    }
    const auto of = [](const ComparedMotor& m, double (*value)(const Gear&)) {
      return !m.failed() && m.motor->gear ? report_number(value(*m.motor->gear)) : std::string();
    };
    line("gear ratio",
         [&](const ComparedMotor& m) { return of(m, [](const Gear& g) { return g.ratio; }); });
    line("gear efficiency %", [&](const ComparedMotor& m) {
      return of(m, [](const Gear& g) { return percent_from_fraction(g.efficiency); });
    });
  }
  // The continuous limit, when a motor of the block has one.
  void limit() {
    std::vector<std::optional<ContinuousLimit>> limits;
    for (const ComparedMotor* m : motors_) {
      limits.push_back(m->failed() ? std::nullopt : continuous_limit(*m->motor));
    }
    if (std::none_of(limits.begin(), limits.end(), [](const auto& l) { return l.has_value(); })) {
      return;
    }
    heading("Continuous limit", "");
    const auto row = [&](const char* label, double (*value)(const ContinuousLimit&)) {
      std::size_t i = 0;
      line(label, [&](const ComparedMotor&) {
        const std::optional<ContinuousLimit>& l = limits[i++];
        return l ? report_number(value(*l)) : std::string();
      });
    };
    row("current A", [](const ContinuousLimit& l) { return l.AMPS; });
    row("torque mN*m", [](const ContinuousLimit& l) { return mnm_from_inoz(l.INOZ); });
    row("speed rpm", [](const ContinuousLimit& l) { return l.RPM; });
    row("winding C", [](const ContinuousLimit& l) { return l.winding_C; });
  }
  std::vector<std::string> take() { return std::move(lines_); }

 private:
  std::vector<const ComparedMotor*> motors_;
  std::vector<std::string> lines_;
};

std::vector<std::string> block_lines(std::vector<const ComparedMotor*> motors,
                                     const std::vector<LoadRequest>& loads) {
  Block block(std::move(motors));
  block.line("", [](const ComparedMotor& m) { return printable(m.name); });
  block.heading("Parameters (SI)", "failed");
  block.rows(parameter_rows());
  block.gear();
  block.heading("Operating envelope", "");
  block.rows(envelope_rows());
  block.limit();
  for (std::size_t i = 0; i < loads.size(); ++i) {
    block.heading("At " + loads[i].text, "");
    block.point(i, loads[i]);
  }
  return block.take();
}

}  // namespace

std::vector<std::string> side_by_side_lines(const std::vector<ComparedMotor>& motors,
                                            const std::vector<LoadRequest>& loads) {
  std::vector<std::string> lines;
  for (std::size_t first = 0; first < motors.size(); first += MOTORS_PER_BLOCK) {
    const std::size_t last = std::min(motors.size(), first + MOTORS_PER_BLOCK);
    std::vector<const ComparedMotor*> block;
    for (std::size_t i = first; i < last; ++i) block.push_back(&motors[i]);
    if (!lines.empty()) lines.emplace_back();
    std::vector<std::string> block_text = block_lines(std::move(block), loads);
    lines.insert(lines.end(), std::make_move_iterator(block_text.begin()),
                 std::make_move_iterator(block_text.end()));
  }
  bool noted = false;
  for (const ComparedMotor& m : motors) {
    if (!m.failed()) continue;
    if (!noted) lines.emplace_back();
    noted = true;
    lines.push_back(printable(m.name) + " failed: " + printable(m.failure));
  }
  return lines;
}

}  // namespace pmdc
