// Generated motors through the page's core, one line each (and every fourth
// one also as a description in SI): the state the page shows (refusals,
// failure, the report's digits), every number of the motor to the last bit,
// and hashes of the chart's pixels, the CSV, the data file and the
// description file. Built natively and for the browser,
// the two outputs must be the same text. Usage: pmdc_web_check COUNT [SEED]
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chart/curve_table.h"
#include "formats/curve_data.h"
#include "formats/data_file.h"
#include "formats/report.h"
#include "web/session.h"

namespace {

using pmdc::web::Fields;

// splitmix64: the same numbers on every machine, unlike the standard
// distributions.
struct Generator {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  // Log-uniform between low and high, in plain double arithmetic only.
  double between(double low, double high) { return low * std::exp(unit() * std::log(high / low)); }
};

std::string text_of(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// A motor in the ranges people use, given whole or with one value blank and
// the no-load points of a nearby motor to solve it from.
Fields generated_motor(Generator& g) {
  const double VS = g.between(1, 200), KE = g.between(0.3, 60), FS = g.between(0.001, 8);
  const double FD = g.between(0.001, 4), RC = g.between(0.05, 40);
  Fields f{{"VS", text_of(VS)},
           {"KE", text_of(KE)},
           {"FS", text_of(FS)},
           {"FD", text_of(FD)},
           {"RC", text_of(RC)}};
  const std::uint64_t kind = g.next() % 8;
  if (kind < 5) return f;
  static const char* const blanks[] = {"KE", "FS", "RC"};
  f[blanks[kind - 5]] = "";
  const double KT = 1.3524 * KE;
  const double V = VS * (0.5 + 0.4 * g.unit());
  f["V1"] = text_of(V);
  f["N1"] = text_of(1000 * (KT * V - RC * FS) / (RC * FD + KT * KE));
  return f;
}

// What a datasheet lists besides, for the check against the model: each
// value or not, from its own generator, so the motors stay as they were.
std::string listed_values(Generator& g) {
  static const struct {
    const char* key;
    double low, high;
    const char* unit;
  } LISTED[] = {{"no_load_speed", 300, 30000, "rpm"},
                {"stall_torque", 5, 5000, "mN*m"},
                {"stall_current", 0.1, 200, "A"},
                {"max_efficiency", 20, 95, "%"},
                {"max_efficiency_current", 0.05, 20, "A"},
                {"max_output_power", 0.1, 2000, "W"},
                {"speed_torque_gradient", 0.1, 500, "rpm/(mN*m)"},
                {"speed_constant", 20, 5000, "rpm/V"}};
  std::string text;
  for (const auto& listed : LISTED) {
    if (g.next() % 2) {
      text += std::string(listed.key) + " = \"" + text_of(g.between(listed.low, listed.high)) +
              " " + listed.unit + "\"\n";
    }
  }
  return text;
}

// A motor as a datasheet lists it, in SI and the units datasheets use.
std::string generated_description(Generator& g, Generator& listed) {
  std::string text = "voltage = \"" + text_of(g.between(1, 200)) + " V\"\n";
  text += "terminal_resistance = \"" + text_of(g.between(0.05, 40)) + " Ohm\"\n";
  text += "torque_constant = \"" + text_of(g.between(2, 400)) + " mN*m/A\"\n";
  if (g.next() % 2) text += "back_emf_constant = \"" + text_of(g.between(0.2, 40)) + " V/krpm\"\n";
  if (g.next() % 2) {
    text += "friction_torque = \"" + text_of(g.between(0.01, 50)) + " mN*m\"\n";
  } else {
    text += "no_load_current = \"" + text_of(g.between(0.005, 2)) + " A\"\n";
  }
  text += "viscous_damping = \"" + text_of(g.between(0.0001, 0.5)) + " mN*m*s/rad\"\n";
  // Every other one with the winding's heat: the chart draws its continuous limit.
  if (g.next() % 2) {
    text += "thermal_resistance = \"" + text_of(g.between(1, 40)) + " K/W\"\n";
    text += "max_winding_temperature = \"" + text_of(g.between(80, 180)) + " degC\"\n";
  }
  return text + listed_values(listed);
}

std::uint64_t fnv(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t h = 0xCBF29CE484222325u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3u;
  return h;
}

std::uint64_t fnv(const std::string& text) {
  return fnv(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string bits(double value) {
  std::uint64_t b;
  std::memcpy(&b, &value, sizeof b);
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIx64, b);
  return text;
}

std::string numbers_of(const pmdc::MotorState& m) {
  std::string out;
  for (const double v : {m.VS, m.KE, m.KT, m.FS, m.FD, m.RC, m.MINRPM, m.MAXRPM, m.MINAMPS,
                         m.MAXAMPS, m.MAXINOZ, m.AMPHP, m.MAXHP, m.AMPEFF, m.MAXEFF}) {
    out += ' ';
    out += bits(v);
  }
  return out;
}

// The check's numbers as the page shows them, each to the last bit.
std::string check_numbers_of(const pmdc::DatasheetResults& datasheet) {
  std::string out = " check";
  for (const pmdc::CheckRow& row : datasheet.check) {
    const pmdc::ShownUnit unit = pmdc::shown_unit(row.dimension);
    for (const double v :
         {pmdc::shown_value(row.listed, unit), pmdc::shown_value(row.computed, unit),
          static_cast<double>(row.computed), row.deviation_percent}) {
      out += ' ';
      out += bits(v);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000;
  Generator g{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 24};
  Generator listed{~g.state};
  // A third argument shows motor COUNT's CSV and description file: where
  // two builds differ, which number does.
  const bool show = argc > 3;
  pmdc::web::ChartPicture picture;
  const auto print = [&picture](const std::string& label, const pmdc::web::PageState& state) {
    std::string line = label;
    if (state.motor) {
      const bool drawn = picture.draw(*state.motor);
      line += numbers_of(*state.motor);
      if (state.datasheet) line += check_numbers_of(*state.datasheet);
      if (drawn) {
        char hashes[120];
        std::snprintf(
            hashes, sizeof hashes,
            " chart %016" PRIx64 " csv %016" PRIx64 " data %016" PRIx64 " toml %016" PRIx64,
            fnv(picture.rgba(), 640 * 480 * 4),
            fnv(pmdc::curve_csv(pmdc::curve_table(*state.motor))),
            fnv(pmdc::format_data_file(*state.motor)), fnv(pmdc::web::description_file(state)));
        line += hashes;
      }
    }
    line += ' ';
    line += pmdc::web::state_json(state, state.motor.has_value());
    if (state.datasheet) line += pmdc::web::check_json(state.datasheet->check);
    std::puts(line.c_str());
  };
  for (long i = 0; i < count; ++i) {
    const pmdc::web::PageState state = pmdc::web::evaluate(generated_motor(g));
    if (show && i == count - 1 && state.motor) {
      std::fputs(pmdc::curve_csv(pmdc::curve_table(*state.motor)).c_str(), stdout);
      std::fputs(pmdc::web::description_file(state).c_str(), stdout);
    }
    if (show) continue;
    print(std::to_string(i), state);
    // Every fourth motor also comes as a description in SI.
    if (i % 4 != 0) continue;
    print(std::to_string(i) + "d",
          pmdc::web::evaluate_description(generated_description(g, listed)).state);
  }
  return 0;
}
