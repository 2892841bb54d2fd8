// The curve table as CSV and JSON, against closed forms evaluated in the
// test in extended precision, written in a different arrangement from the
// program's: the torque as a straight line in the current,
//   T(I) = (KT + FD*RC/KE)*I - (FS + FD*VS/KE),   n(I) = 1000*(VS - I*RC)/KE,
// power 2 pi*T*n/6336000 HP, watts = 745.7 * HP, efficiency = output watts
// over VS*I, torque in mN*m = In*Oz * 7.06155181422604375. The rows lie at
// the chart's sampling currents: the axis of the example motor is 13
// divisions of 0.6 A (7.8 A), its current range (6 - 0.459638...) A covers
// 369.36 of the 520 columns, so 369 steps and 370 rows.
#include "formats/curve_data.h"
#include "chart/curve_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/json_reader.h"
#include "tests/app/results_rig.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

using testing::JsonReader;
using testing::JsonValue;
using testing::ResultsRun;
using testing::split;
using testing::TempDir;

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Motor {
  long double VS, KE, KT, FS, FD, RC;
};

const char* const HEADER =
    "current_A,speed_rpm,torque_inoz,torque_mNm,power_hp,power_W,efficiency_percent,"
    "input_power_W";

struct Row {
  double current, speed, torque, torque_mnm, hp, watts, efficiency, input;
};

std::vector<Row> csv_rows(const std::string& csv) {
  std::vector<std::string> lines = split(csv, "\r\n");
  EXPECT_EQ(lines.back(), "");  // every record ends with CR LF
  lines.pop_back();
  EXPECT_EQ(lines.front(), HEADER);
  std::vector<Row> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].find('\n'), std::string::npos);
    const std::vector<std::string> f = split(lines[i], ",");
    EXPECT_EQ(f.size(), 8u) << lines[i];
    if (f.size() != 8) continue;
    const auto d = [&](int k) { return std::strtod(f[k].c_str(), nullptr); };
    rows.push_back({d(0), d(1), d(2), d(3), d(4), d(5), d(6), d(7)});
  }
  return rows;
}

void expect_close(double actual, long double expected, const char* what) {
  EXPECT_NEAR(actual, static_cast<double>(expected), 1e-12 * std::fabs(expected) + 1e-12) << what;
}

// Each row against the relations at its own current.
void expect_physics(const Motor& m, const Row& r) {
  const long double I = r.current;
  const long double n = 1000 * (m.VS - I * m.RC) / m.KE;
  const long double T = (m.KT + m.FD * m.RC / m.KE) * I - (m.FS + m.FD * m.VS / m.KE);
  const long double hp = 2 * 3.14159265358979323846L * T * n / 6336000;
  expect_close(r.speed, n, "speed");
  expect_close(r.torque, T, "torque");
  expect_close(r.torque_mnm, T * 7.06155181422604375L, "torque mN*m");
  expect_close(r.hp, hp, "horsepower");
  expect_close(r.watts, 745.7L * hp, "watts");
  expect_close(r.input, m.VS * I, "input watts");
  expect_close(r.efficiency, I == 0 ? 0 : 100 * 745.7L * hp / (m.VS * I), "efficiency");
  if (I > 0) expect_close(r.efficiency, 100.0L * r.watts / r.input, "W over W");
}

const Motor EXAMPLE{12, 5, 6.762L, 2, 0.5L, 2};
const std::string DEMO = "12\n5\n2\n0.5\n2\n";

TEST(CurveCsv, example_motor_one_row_per_chart_step_from_no_load_to_stall) {
  const ResultsRun run({"--csv", "-", "--no-chart"}, DEMO);
  ASSERT_EQ(run.code, 0) << run.console.output();
  const std::vector<Row> rows = csv_rows(run.out);
  ASSERT_EQ(rows.size(), 370u);
  const long double MINAMPS = 0.45963803504740017236L;  // (FS*KE + FD*VS)/(KE*KT + FD*RC)
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    expect_close(rows[i].current, MINAMPS + i * (6 - MINAMPS) / 369, "current");
    expect_physics(EXAMPLE, rows[i]);
  }
  EXPECT_EQ(rows.back().current, 6);
  EXPECT_EQ(rows.back().speed, 0);
}

TEST(CurveCsv, frictionless_motor_starts_at_zero_current) {
  const ResultsRun run({"--csv", "-", "--no-chart"}, "12\n5\n0\n0\n2\n");
  ASSERT_EQ(run.code, 0);
  const std::vector<Row> rows = csv_rows(run.out);
  // 6 A on a 7.8 A axis of 520 columns: 400 steps.
  ASSERT_EQ(rows.size(), 401u);
  const Motor m{12, 5, 6.762L, 0, 0, 2};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    expect_close(rows[i].current, 6.0L * i / 400, "current");
    expect_physics(m, rows[i]);
  }
  EXPECT_EQ(rows[0].efficiency, 0);
  EXPECT_EQ(rows[0].speed, 2400);
}

TEST(CurveCsv, zero_stall_torque_is_a_single_row) {
  // KT = 2 given, FS = 2: no-load and stall both at 1 A and 0 RPM.
  const ResultsRun run({"--csv", "-", "--no-chart"}, "1\n\n2\n2\n0.5\n1\n");
  ASSERT_EQ(run.code, 0);
  const std::vector<Row> rows = csv_rows(run.out);
  ASSERT_EQ(rows.size(), 1u);
  const Row& r = rows[0];
  EXPECT_EQ(r.current, 1);
  expect_close(r.speed, 0, "speed");
  expect_close(r.torque, 0, "torque");
  expect_close(r.hp, 0, "power");
  expect_close(r.efficiency, 0, "efficiency");
  EXPECT_EQ(r.input, 1);
}

TEST(ShortestNumber, reads_back_to_the_same_double_in_the_fewest_digits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {6, "6"},
      {std::nextafter(38.572, 0.0), "38.571999999999996"},
      {1.0000000000000002, "1.0000000000000002"},
      {-2.5e-16, "-2.5e-16"},
      {1e300, "1e+300"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortest_number(c.value), c.text);
    EXPECT_EQ(std::strtod(shortest_number(c.value).c_str(), nullptr), c.value) << c.text;
  }
}

// The number under a path of keys, as written.
const JsonValue& at(const JsonValue& root, std::initializer_list<const char*> keys) {
  const JsonValue* v = &root;
  for (const char* key : keys) v = &(*v)[key];
  return *v;
}

TEST(MotorJson, holds_parameters_envelope_points_and_the_same_table_as_the_csv) {
  TempDir dir;
  const ResultsRun json_run({"--json", dir.path("j.json"), "--at", "torque=20"}, DEMO);
  ASSERT_EQ(json_run.code, 0) << json_run.console.output();
  const std::string json = read(dir.path("j.json"));
  const std::optional<JsonValue> doc = JsonReader::read(json);
  ASSERT_TRUE(doc) << json;

  EXPECT_EQ(at(*doc, {"parameters", "VS", "V"}).number, 12);
  EXPECT_EQ(at(*doc, {"parameters", "KE", "source"}).text, "given");
  EXPECT_EQ(at(*doc, {"parameters", "KT", "source"}).text, "from KE");
  expect_close(at(*doc, {"parameters", "KT", "inoz_per_A"}).number, 6.762L, "KT");
  expect_close(at(*doc, {"parameters", "KE", "V_s_per_rad"}).number, 0.047746482927568600731L,
               "KE");
  expect_close(at(*doc, {"parameters", "FD", "mNm_per_rad_per_s"}).number, 0.033716426314008487715L,
               "FD");
  // The envelope as the rationals and roots of the report test give it.
  const struct {
    const char* name;
    const char* unit;
    long double value;
  } envelope[] = {
      {"MINRPM", "rpm", 2216.1447859810399311L},
      {"MAXRPM", "rpm", 2400},
      {"MINAMPS", "A", 0.45963803504740017236L},
      {"MAXAMPS", "A", 6},
      {"MAXINOZ", "inoz", 38.572L},
      {"MAXINOZ", "mNm", 272.37817657832695952L},
      {"AMPHP", "A", 3.2298190175237000862L},
      {"MAXHP", "hp", 0.021192148913325699227L},
      {"MAXHP", "W", 15.802985444666973914L},
      {"AMPEFF", "A", 1.660671012056391931L},
      {"MAXEFF", "percent", 53.856175792482742956L},
  };
  for (const auto& e : envelope) {
    const JsonValue& v = at(*doc, {"envelope", e.name, e.unit});
    EXPECT_EQ(v.kind, JsonValue::Kind::number) << e.name;
    EXPECT_NEAR(v.number, static_cast<double>(e.value), 4e-16 * std::fabs(e.value)) << e.name;
  }

  const JsonValue& points = at(*doc, {"operating_points"});
  ASSERT_EQ(points.items.size(), 1u);
  EXPECT_EQ(points.items[0]["load"].text, "torque=20");
  // (KE*(T + FS) + FD*VS)/(KE*KT + FD*RC) = 116/34.81.
  expect_close(points.items[0]["current_A"].number, 116.0L / 34.81L, "current at 20 In*Oz");
  expect_close(points.items[0]["torque_inoz"].number, 20, "torque");

  // The same doubles, the same text, as the CSV.
  const ResultsRun csv_run({"--csv", "-", "--no-chart"}, DEMO);
  std::vector<std::string> lines = split(csv_run.out, "\r\n");
  lines.pop_back();
  const JsonValue& curve = at(*doc, {"curve"});
  ASSERT_EQ(curve.items.size() + 1, lines.size());
  const std::vector<std::string> keys = split(HEADER, ",");
  for (std::size_t i = 0; i < curve.items.size(); ++i) {
    const std::vector<std::string> fields = split(lines[i + 1], ",");
    for (std::size_t k = 0; k < keys.size(); ++k) {
      EXPECT_EQ(curve.items[i][keys[k]].text, fields[k]) << i << " " << keys[k];
    }
  }
}

}  // namespace
}  // namespace pmdc
