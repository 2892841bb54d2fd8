// Every derivation runs in SI and in extended precision; each parameter is
// rounded to a double once, in the program's unit. A value given in the
// program's own unit comes back as the same double, since the factor it is
// multiplied by on the way in is the one it is divided by on the way out.
#include "motor/described_motor.h"

#include <cmath>
#include <string>

#include "motor/thermal.h"

namespace pmdc {
namespace {

using X = Extended;

struct Constant {
  X si = 0;
  Source source = Source::given;
};

// KE in V*s/rad; the torque constant is its other name.
std::optional<Constant> back_emf(const DescribedMotor& d) {
  if (d.back_emf_constant) return Constant{*d.back_emf_constant};
  if (d.speed_constant) return Constant{X{1.0L} / *d.speed_constant};
  if (d.torque_constant) return Constant{*d.torque_constant, Source::from_kt};
  if (d.no_load_speed && d.no_load_current) {
    const X VS = *d.voltage, RC = *d.terminal_resistance;
    return Constant{(VS - RC * *d.no_load_current) / *d.no_load_speed, Source::from_no_load};
  }
  return std::nullopt;
}

// FS in N*m: the no-load balance KT*I0 = FS + FD*w0, with w0 = (VS - RC*I0)/KE
// the model's own speed at the current I0.
std::optional<Constant> friction(const DescribedMotor& d, X KE, X KT, X FD) {
  const X VS = *d.voltage, RC = *d.terminal_resistance;
  if (d.friction_torque) return Constant{*d.friction_torque};
  if (d.no_load_current) {
    const X I0 = *d.no_load_current;
    return Constant{KT * I0 - FD * ((VS - RC * I0) / KE), Source::from_no_load};
  }
  if (d.no_load_speed) {
    const X w0 = *d.no_load_speed;
    return Constant{KT * ((VS - KE * w0) / RC) - FD * w0, Source::from_no_load};
  }
  return std::nullopt;
}

std::string missing_text(const DescribedMotor& d, bool constant, bool friction) {
  std::string text;
  const auto add = [&text](const char* what) {
    text += text.empty() ? "" : "; ";
    text += what;
  };
  if (!d.voltage) add("the supply voltage: voltage");
  if (!d.terminal_resistance) add("the terminal resistance: terminal_resistance");
  if (!constant) {
    add("a motor constant: torque_constant, speed_constant or back_emf_constant "
        "(or no_load_speed with no_load_current)");
  }
  if (!friction) add("the friction: friction_torque or no_load_current (or no_load_speed)");
  return "The motor description lacks " + text + ".";
}

double rounded(X value) {
  return static_cast<double>(value);
}

}  // namespace

namespace {

constexpr const char* LIMIT_KEYS =
    "max_winding_temperature and thermal_resistance (or thermal_resistance_winding_housing and "
    "thermal_resistance_housing_ambient)";

// The thermal resistance from the winding to the ambient air: one value, or
// the two stages in series.
Result<std::optional<X>> winding_to_ambient(const DescribedMotor& d) {
  const bool stages = d.thermal_resistance_winding_housing || d.thermal_resistance_housing_ambient;
  if (stages && d.thermal_resistance) {
    return Failure{"give thermal_resistance or its two stages, not both"};
  }
  if (!stages) {
    if (!d.thermal_resistance) return std::optional<X>{};
    return std::optional<X>(*d.thermal_resistance);
  }
  if (!d.thermal_resistance_winding_housing || !d.thermal_resistance_housing_ambient) {
    return Failure{
        "thermal_resistance_winding_housing and thermal_resistance_housing_ambient go "
        "together: the winding's heat flows through both"};
  }
  return std::optional<X>(X{*d.thermal_resistance_winding_housing} +
                          *d.thermal_resistance_housing_ambient);
}

Status take_temperatures(const DescribedMotor& d, MotorState& m) {
  for (const auto& [name, value] :
       {std::pair{"max_winding_temperature", d.max_winding_temperature},
        std::pair{"ambient_temperature", d.ambient_temperature},
        std::pair{"resistance_temperature", d.resistance_temperature}}) {
    if (value && *value < X{ABSOLUTE_ZERO_C}) {
      return Failure{std::string(name) + " lies below absolute zero (-273.15 °C)"};
    }
  }
  m.winding.reference_C = rounded(d.resistance_temperature.value_or(25.0L));
  m.winding.at_C = m.winding.reference_C;
  m.winding.copper_per_K = rounded(d.copper_temperature_coefficient.value_or(COPPER_PER_K));
  m.winding.magnet_per_K = rounded(d.magnet_temperature_coefficient.value_or(0.0L));
  return {};
}

Status take_heat(const DescribedMotor& d, MotorState& m) {
  if (Status temperatures = take_temperatures(d, m); !temperatures) return temperatures;
  const Result<std::optional<X>> rth = winding_to_ambient(d);
  if (!rth) return Failure{rth.error()};
  if (!d.max_winding_temperature && !*rth && !d.nominal_current) return {};
  if (!d.max_winding_temperature || !*rth) {
    return Failure{std::string("a continuous limit needs ") + LIMIT_KEYS};
  }
  ThermalLimit limit;
  limit.max_winding_C = rounded(*d.max_winding_temperature);
  limit.resistance_K_per_W = rounded(**rth);
  limit.ambient_C = rounded(d.ambient_temperature.value_or(25.0L));
  if (d.nominal_current) limit.nominal_current_A = rounded(*d.nominal_current);
  m.thermal = limit;
  if (const std::optional<const char*> problem = thermal_problem(m)) {
    return Failure{std::string("the thermal data cannot be used: ") + *problem};
  }
  return {};
}

Status take_gear(const DescribedMotor& d, MotorState& m) {
  if (!d.gear_ratio) {
    if (d.gear_efficiency) return Failure{"gear_efficiency needs gear_ratio"};
    return {};
  }
  if (d.gear_efficiency && !(*d.gear_efficiency <= 1)) {
    return Failure{"gear_efficiency is at most 100 %"};
  }
  m.gear = Gear{rounded(*d.gear_ratio), rounded(d.gear_efficiency.value_or(1.0L))};
  return {};
}

}  // namespace

Result<MotorState> motor_from_description(const DescribedMotor& d) {
  if (!d.voltage || !d.terminal_resistance) {
    return Failure{missing_text(d, true, true)};
  }
  const std::optional<Constant> KE = back_emf(d);
  if (!KE) return Failure{missing_text(d, false, true)};
  const Constant KT =
      d.torque_constant ? Constant{*d.torque_constant} : Constant{KE->si, Source::from_ke};
  if (!(KE->si > 0)) {
    return Failure{
        "The no-load speed and current give no motor constant: the current's drop across "
        "terminal_resistance takes the whole voltage."};
  }
  const X FD = d.viscous_damping.value_or(0.0L);
  const std::optional<Constant> FS = friction(d, KE->si, KT.si, FD);
  if (!FS) return Failure{missing_text(d, true, false)};
  if (!(FS->si >= 0)) {
    return Failure{
        "The friction from the no-load values is below zero: the damping alone takes "
        "more torque at the no-load speed than the no-load current drives. Check "
        "no_load_current, no_load_speed and viscous_damping."};
  }

  MotorState m;
  m.VS = rounded(*d.voltage);
  m.RC = rounded(*d.terminal_resistance);
  m.KE = rounded(KE->si / VS_PER_RAD_PER_V_PER_KRPM);
  m.KT = rounded(KT.si / NM_PER_INOZ);
  m.FS = rounded(FS->si / NM_PER_INOZ);
  m.FD = rounded(FD / NMS_PER_RAD_PER_INOZ_PER_KRPM);
  m.sources = {Source::given, KE->source, KT.source, FS->source, Source::given, Source::given};
  if (Status heat = take_heat(d, m); !heat) return Failure{heat.error()};
  if (Status gear = take_gear(d, m); !gear) return Failure{gear.error()};
  return m;
}

namespace {

// The winding's temperature model where the description gives any of it.
bool describes_winding(const Winding& w) {
  const Winding plain;
  return w.reference_C != plain.reference_C || w.copper_per_K != plain.copper_per_K ||
         w.magnet_per_K != plain.magnet_per_K;
}

void describe_heat(const MotorState& m, DescribedMotor& d) {
  if (m.thermal || describes_winding(m.winding)) {
    d.resistance_temperature = m.winding.reference_C;
    d.copper_temperature_coefficient = m.winding.copper_per_K;
    if (m.winding.magnet_per_K != 0) d.magnet_temperature_coefficient = m.winding.magnet_per_K;
  }
  if (m.thermal) {
    d.max_winding_temperature = m.thermal->max_winding_C;
    d.thermal_resistance = m.thermal->resistance_K_per_W;
    d.ambient_temperature = m.thermal->ambient_C;
    if (m.thermal->nominal_current_A) d.nominal_current = *m.thermal->nominal_current_A;
  }
  if (m.gear) {
    d.gear_ratio = m.gear->ratio;
    d.gear_efficiency = m.gear->efficiency;
  }
}

}  // namespace

DescribedMotor description_of(const MotorState& m, const std::string& name) {
  DescribedMotor d;
  d.name = name;
  d.voltage = m.VS;
  d.terminal_resistance = m.RC;
  d.torque_constant = extended_value(X{m.KT} * NM_PER_INOZ);
  d.back_emf_constant = extended_value(X{m.KE} * VS_PER_RAD_PER_V_PER_KRPM);
  d.friction_torque = extended_value(X{m.FS} * NM_PER_INOZ);
  d.viscous_damping = extended_value(X{m.FD} * NMS_PER_RAD_PER_INOZ_PER_KRPM);
  describe_heat(m, d);
  return d;
}

bool CheckRow::warn() const {
  return !(std::fabs(deviation_percent) <= WARN_PERCENT);
}

namespace {

constexpr const char* UNIT_CAUSE = "a unit";
constexpr const char* CONSTANT_CAUSE = "a unit, or a reciprocal (rpm/V is a speed constant)";

void add_row(std::vector<CheckRow>& rows, const DescribedMotor::Value& listed, X computed,
             CheckRow row) {
  if (!listed) return;
  row.listed = *listed;
  row.computed = extended_value(computed);
  // A listed zero is met only by a zero.
  row.deviation_percent = *listed == 0
                              ? (computed == 0 ? 0.0 : HUGE_VAL)
                              : static_cast<double>((computed - *listed) / *listed * 100.0L);
  rows.push_back(row);
}

}  // namespace

std::vector<CheckRow> datasheet_check(const DescribedMotor& d, const MotorState& m) {
  const X KE = X{m.KE} * VS_PER_RAD_PER_V_PER_KRPM;
  const X KT = X{m.KT} * NM_PER_INOZ;
  const X FD = X{m.FD} * NMS_PER_RAD_PER_INOZ_PER_KRPM;
  const X RC{m.RC};
  std::vector<CheckRow> rows;
  using D = Dimension;
  add_row(rows, d.no_load_speed, X{m.MINRPM} * RAD_PER_S_PER_RPM,
          {"no-load speed", "no_load_speed", D::speed, 0, 0, 0, CONSTANT_CAUSE});
  add_row(rows, d.no_load_current, X{m.MINAMPS},
          {"no-load current", "no_load_current", D::current, 0, 0, 0, UNIT_CAUSE});
  add_row(rows, d.stall_torque, X{m.MAXINOZ} * NM_PER_INOZ,
          {"stall torque", "stall_torque", D::torque, 0, 0, 0, CONSTANT_CAUSE});
  add_row(rows, d.stall_current, X{m.MAXAMPS},
          {"stall current", "stall_current", D::current, 0, 0, 0, UNIT_CAUSE});
  add_row(rows, d.max_efficiency, X{m.MAXEFF},
          {"max efficiency", "max_efficiency", D::ratio, 0, 0, 0, CONSTANT_CAUSE});
  add_row(rows, d.max_efficiency_current, X{m.AMPEFF},
          {"max efficiency current", "max_efficiency_current", D::current, 0, 0, 0, UNIT_CAUSE});
  add_row(rows, d.max_output_power, X{m.MAXHP} * W_PER_HP,
          {"max output power", "max_output_power", D::power, 0, 0, 0, CONSTANT_CAUSE});
  // The slope of the speed against the torque: (dn/dI) / (dT/dI).
  add_row(rows, d.speed_torque_gradient, RC / (KE * KT + FD * RC),
          {"speed/torque gradient", "speed_torque_gradient", D::speed_torque_gradient, 0, 0, 0,
           CONSTANT_CAUSE});
  if (d.torque_constant && (d.back_emf_constant || d.speed_constant)) {
    add_row(rows, d.torque_constant, KE,
            {"torque constant against KE", "torque_constant", D::torque_constant, 0, 0, 0,
             CONSTANT_CAUSE});
  }
  if (d.back_emf_constant && d.speed_constant) {
    add_row(rows, d.speed_constant, X{1.0L} / KE,
            {"speed constant against KE", "speed_constant", D::speed_constant, 0, 0, 0,
             CONSTANT_CAUSE});
  }
  return rows;
}

}  // namespace pmdc
