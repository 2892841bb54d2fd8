// The unit table and its reader. A unit text is first spelled in ASCII
// (µ as u, Ω as Ohm, ° as deg, · as *, superscripts as ^), then read as
// products and quotients of symbols, each symbol with its exponents and
// factor from the table below.
#include "motor/units.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/shown_text.h"

namespace pmdc {
namespace {

using E = Exponents;
// Exponents of length, force, time, current, temperature, angle.
constexpr E exps(int L, int F, int T, int I, int K, int angle) {
  // The outer braces build the Exponents and the inner ones its array. The casts are needed
  // because a braced list does not accept an int parameter narrowed to int8_t.
  return {{static_cast<std::int8_t>(L), static_cast<std::int8_t>(F), static_cast<std::int8_t>(T),
           static_cast<std::int8_t>(I), static_cast<std::int8_t>(K),
           static_cast<std::int8_t>(angle)}};
}

// The ratio and the plain count both have these exponents, so exponents alone cannot tell them
// apart.
constexpr E NONE = exps(0, 0, 0, 0, 0, 0);
constexpr E LENGTH = exps(1, 0, 0, 0, 0, 0);
constexpr E FORCE = exps(0, 1, 0, 0, 0, 0);
constexpr E TIME = exps(0, 0, 1, 0, 0, 0);
constexpr E CURRENT = exps(0, 0, 0, 1, 0, 0);
constexpr E TEMPERATURE = exps(0, 0, 0, 0, 1, 0);
constexpr E ANGLE = exps(0, 0, 0, 0, 0, 1);
constexpr E SPEED = exps(0, 0, -1, 0, 0, 1);
// Force is a base quantity here and mass is not, so power is force times length per time. Voltage
// is that per current, and resistance is voltage per current, which is why its current exponent is
// -2.
constexpr E POWER = exps(1, 1, -1, 0, 0, 0);
constexpr E VOLTAGE = exps(1, 1, -1, -1, 0, 0);
constexpr E RESISTANCE = exps(1, 1, -1, -2, 0, 0);

// The order of the rows matters: dimension_with returns the first match, so a unit without
// exponents is named a ratio, not a number. Torque constant and back-EMF constant differ only in
// the angle, so V·s without the /rad has the exponents of a torque constant.
const DimensionInfo DIMENSIONS[] = {
    {Dimension::voltage, "voltage", "V", "24 V", VOLTAGE},
    {Dimension::current, "current", "A", "137 mA", CURRENT},
    {Dimension::resistance, "resistance", "Ω", "0.299 Ω", RESISTANCE},
    {Dimension::torque, "torque", "N·m", "4.14 mN·m", exps(1, 1, 0, 0, 0, 0)},
    {Dimension::speed, "speed", "rad/s", "7580 rpm", SPEED},
    {Dimension::torque_constant, "torque constant", "N·m/A", "30.2 mN·m/A",
     exps(1, 1, 0, -1, 0, 0)},
    {Dimension::speed_constant, "speed constant", "rad/(s·V)", "317 rpm/V",
     exps(-1, -1, 0, 1, 0, 1)},
    {Dimension::back_emf_constant, "back-EMF constant", "V·s/rad", "3.15 V/krpm",
     exps(1, 1, 0, -1, 0, -1)},
    {Dimension::damping, "damping", "N·m·s/rad", "0.002 mN·m/krpm", exps(1, 1, 1, 0, 0, -1)},
    {Dimension::power, "power", "W", "150 W", POWER},
    {Dimension::ratio, "ratio", "%", "91 %", NONE},
    {Dimension::temperature, "temperature", "°C", "125 °C", TEMPERATURE},
    {Dimension::thermal_resistance, "thermal resistance", "K/W", "4.5 K/W",
     exps(-1, -1, 1, 0, 1, 0)},
    {Dimension::speed_torque_gradient, "speed/torque gradient", "rad/(s·N·m)", "3.14 rpm/mN·m",
     exps(-1, -1, -1, 0, 0, 1)},
    {Dimension::time, "time", "s", "12 s", TIME},
    {Dimension::temperature_coefficient, "temperature coefficient", "/K", "0.39 %/K",
     exps(0, 0, 0, 0, -1, 0)},
    {Dimension::number, "number", "", "43", NONE},
};

// One symbol of the table: any_case for words (in, oz, rpm), whose case
// means nothing; the prefixes it takes, each in its own case.
struct Symbol {
  const char* text;
  bool any_case;
  // Each character is one permitted prefix; an empty string permits none. That is why kg needs a
  // row of its own: g takes no prefix.
  const char* prefixes;
  E exponents;
  // SI units in one of the symbol without a prefix; symbol_unit applies the prefix.
  long double factor;
};

// Newtons in one gram-force: 9.80665 / 1000 = 0.00980665.
constexpr long double GRAM_FORCE = extended_quotient(STANDARD_GRAVITY, 1000.0L);
constexpr long double OUNCE_FORCE = extended_product(OUNCE_KG, STANDARD_GRAVITY);
constexpr long double POUND_FORCE = extended_product(POUND_KG, STANDARD_GRAVITY);

// A datasheet's g, kg, oz and lb in a torque are the forces (g·cm is gf·cm).
const Symbol SYMBOLS[] = {
    {"N", false, "umk", FORCE, 1.0L},
    {"gf", true, "", FORCE, GRAM_FORCE},
    {"g", false, "", FORCE, GRAM_FORCE},
    {"kgf", true, "", FORCE, STANDARD_GRAVITY},
    {"kg", true, "", FORCE, STANDARD_GRAVITY},
    {"ozf", true, "", FORCE, OUNCE_FORCE},
    {"oz", true, "", FORCE, OUNCE_FORCE},
    {"lbf", true, "", FORCE, POUND_FORCE},
    {"lb", true, "", FORCE, POUND_FORCE},
    {"m", false, "cmuk", LENGTH, 1.0L},
    {"in", true, "", LENGTH, INCH_M},
    {"ft", true, "", LENGTH, extended_product(12.0L, INCH_M)},
    {"s", false, "mu", TIME, 1.0L},
    {"min", true, "", TIME, SECONDS_PER_MINUTE},
    {"rad", true, "", ANGLE, 1.0L},
    {"rev", true, "", ANGLE, TWO_PI},
    {"r", false, "", ANGLE, TWO_PI},
    {"rpm", true, "", SPEED, RAD_PER_S_PER_RPM},
    {"krpm", true, "", SPEED, extended_product(RPM_PER_KRPM, RAD_PER_S_PER_RPM)},
    {"A", false, "umk", CURRENT, 1.0L},
    {"V", false, "umk", VOLTAGE, 1.0L},
    {"Ohms", true, "mkM", RESISTANCE, 1.0L},
    {"Ohm", true, "mkM", RESISTANCE, 1.0L},
    {"W", false, "umk", POWER, 1.0L},
    {"hp", true, "", POWER, W_PER_HP},
    {"degC", true, "", TEMPERATURE, 1.0L},
    {"K", false, "", TEMPERATURE, 1.0L},
    {"%", false, "", NONE, 0.01L},
};

// The case decides: m is 10^-3 and M is 10^6. The default is for characters that do not occur in
// the prefixes of SYMBOLS; a new prefix there needs a case here too, or it would count as 1.
int prefix_power(char prefix) {
  switch (prefix) {
    case 'u':
      return -6;
    case 'm':
      return -3;
    case 'c':
      return -2;
    case 'k':
      return 3;
    case 'M':
      return 6;
    default:
      return 0;
  }
}

// Gives ten to the magnitude of the power, without its sign: both -3 and 3 give 1000. The caller
// divides for a negative power, because 1000 is exact in binary and 0.001 is not.
Extended power_of_ten(int power) {
  Extended value = 1.0L;
  for (int i = 0; i < (power < 0 ? -power : power); ++i) value *= 10.0L;
  return value;
}

// Multiplies a by b for sign 1 and divides a by b for sign -1; the exponents add or subtract to
// match.
Unit times(Unit a, const Unit& b, int sign) {
  for (std::size_t i = 0; i < a.exponents.of.size(); ++i) {
    a.exponents.of[i] = static_cast<std::int8_t>(a.exponents.of[i] + sign * b.exponents.of[i]);
  }
  // The arithmetic runs in Extended and returns through extended_value, so the factor keeps its
  // 64-bit significand however wide long double is.
  const Extended factor = a.factor;
  a.factor = extended_value(sign > 0 ? factor * b.factor : factor / b.factor);
  // The mark stays once K has appeared on either side, in a divisor too.
  a.kelvin = a.kelvin || b.kelvin;
  return a;
}

// Starts from the plain unit 1 and multiplies or divides once per step: cm^2 gives 0.01 * 0.01 =
// 0.0001 with a length exponent of 2.
Unit raised(const Unit& u, int power) {
  Unit out;
  out.kelvin = u.kelvin;
  for (int i = 0; i < (power < 0 ? -power : power); ++i) out = times(out, u, power < 0 ? -1 : 1);
  return out;
}

// Folds only the ASCII letters A to Z, so the result does not depend on the locale.
bool same_letters(std::string_view a, std::string_view b, bool any_case) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (any_case) {
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    }
    if (x != y) return false;
  }
  return true;
}

// The table's readings of text[0, n) as one symbol with its prefix.
std::optional<Unit> symbol_unit(std::string_view text, const char** name = nullptr) {
  for (const Symbol& s : SYMBOLS) {
    const std::string_view symbol = s.text;
    // Empty means that this row does not match; zero means that it matches without a prefix.
    std::optional<int> power;
    if (same_letters(text, symbol, s.any_case)) {
      power = 0;
    } else if (text.size() == symbol.size() + 1 &&
               std::string_view(s.prefixes).find(text[0]) != std::string_view::npos &&
               same_letters(text.substr(1), symbol, s.any_case)) {
      // The prefix was compared in its own case even where the rest may have any: mOHM is 0.001
      // ohm and MOHM is 1000000 ohms.
      power = prefix_power(text[0]);
    }
    if (!power) continue;
    // Only K sets the kelvin mark. degC has the same exponents and factor, so the mark is all that
    // lets unit_for tell the two apart.
    Unit unit{s.exponents, s.factor, symbol == "K"};
    if (*power < 0) unit.factor = extended_value(Extended{unit.factor} / power_of_ten(*power));
    if (*power > 0) unit.factor = extended_value(Extended{unit.factor} * power_of_ten(*power));
    // The name comes without its prefix and points to a literal in the table, so it outlives the
    // text being read.
    if (name) *name = s.text;
    return unit;
  }
  return std::nullopt;
}

// The percent sign counts as a letter so that it is read through the symbol table like the other
// units.
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '%';
}

// The makers' spelling in ASCII: one replacement for each symbol.
Result<std::string> in_ascii(std::string_view text) {
  struct Replacement {
    std::string_view from, to;
  };
  static constexpr Replacement REPLACEMENTS[] = {
      {"\xC2\xB5", "u"},      {"\xCE\xBC", "u"},  {"\xCE\xA9", "Ohm"},   {"\xE2\x84\xA6", "Ohm"},
      {"\xC2\xB0", "deg"},    {"\xC2\xB7", "*"},  {"\xE2\x8B\x85", "*"}, {"\xC3\x97", "*"},
      {"\xE2\x81\xBB", "^-"}, {"\xC2\xB9", "^1"}, {"\xC2\xB2", "^2"},    {"\xC2\xB3", "^3"},
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // ASCII bytes pass unchanged; the grammar judges them later. Only bytes from 0x80 up need a
    // replacement.
    if (byte < 0x80) {
      out += text[i++];
      continue;
    }
    bool found = false;
    for (const Replacement& r : REPLACEMENTS) {
      // substr stops at the end of the text, so a character cut off there does not match and ends
      // in the failure below.
      if (text.substr(i, r.from.size()) != r.from) continue;
      // "⁻¹": the power's sign already stands, the digit follows it.
      std::string_view to = r.to;
      if (to.size() == 2 && to[0] == '^' && !out.empty() && out.back() == '-') to.remove_prefix(1);
      out += to;
      i += r.from.size();
      found = true;
      break;
    }
    if (!found) return Failure{"the character at byte " + std::to_string(i + 1) + " is no unit"};
  }
  return out;
}

// Blanks count only between two symbols, where they mean a product.
std::string without_loose_blanks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') {
      out += text[i];
      continue;
    }
    std::size_t next = i;
    while (next < text.size() && text[next] == ' ') ++next;
    // "N m" becomes "N*m", while the blanks in "N / m" and at either end vanish. A digit on the
    // left also counts, so "m^2 s" is a product.
    const bool between =
        !out.empty() && next < text.size() &&
        (is_letter(out.back()) || out.back() == ')' || (out.back() >= '0' && out.back() <= '9')) &&
        (is_letter(text[next]) || text[next] == '(');
    if (between) out += '*';
    // The loop's own increment then lands on the first character after the blanks.
    i = next - 1;
  }
  return out;
}

// A recursive descent over one cursor, at_: quotient calls product, product calls factor, and
// factor calls quotient again inside parentheses. Each leaves at_ on the first character it did
// not use. The cursor never moves back, so one Reader serves one read().
class Reader {
 public:
  explicit Reader(std::string text) : text_(std::move(text)) {}

  Result<Unit> read() {
    Result<Unit> unit = quotient();
    if (!unit) return unit;
    // The grammar stops quietly at a character it cannot use, such as the last one in "N)";
    // without this test the rest would be ignored.
    if (at_ < text_.size()) return fail_here();
    return unit;
  }

 private:
  // term ( / term )*: everything after a / up to the next / divides.
  Result<Unit> quotient() {
    Result<Unit> unit = product();
    while (unit && peek() == '/') {
      ++at_;
      const Result<Unit> divisor = product();
      if (!divisor) return divisor;
      // Divisors apply from left to right: N/m/s is (N/m)/s.
      unit = times(*unit, *divisor, -1);
    }
    return unit;
  }

  Result<Unit> product() {
    Result<Unit> unit = factor();
    // A '-' met here joins two symbols, as in oz-in; the sign of an exponent has already been
    // consumed by with_power.
    while (unit && (peek() == '*' || peek() == '.' || peek() == '-')) {
      ++at_;
      const Result<Unit> next = factor();
      if (!next) return next;
      unit = times(*unit, *next, 1);
    }
    return unit;
  }

  Result<Unit> factor() {
    if (peek() == '(') {
      ++at_;
      Result<Unit> inner = quotient();
      if (!inner) return inner;
      if (peek() != ')') return fail_here();
      ++at_;
      // False, because only a bare min^-1 is read as rpm; (min)^-1 stays a reciprocal time.
      return with_power(*inner, false);
    }
    // The numerator of units such as 1/K. It takes no power, and in "10" the zero is left over, so
    // the text fails.
    if (peek() == '1') {
      ++at_;
      return Unit{};
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && is_letter(text_[at_])) ++at_;
    if (at_ == start) return fail_here();
    std::vector<Unit> units;
    const char* last = nullptr;
    if (!symbols(std::string_view(text_).substr(start, at_ - start), units, last)) {
      std::string text = "\"";
      text.append(text_, start, at_ - start).append("\" is no unit pmdc knows");
      return Failure{text};
    }
    Unit unit;
    // The run has at least one letter, so a successful split leaves at least one unit and back()
    // is valid. In Nm^2 only the m is squared.
    for (std::size_t i = 0; i + 1 < units.size(); ++i) unit = times(unit, units[i], 1);
    // A power belongs to the last symbol; min⁻¹ is the datasheets' rpm.
    Result<Unit> tail = with_power(units.back(), std::string_view(last) == "min");
    if (!tail) return tail;
    return times(unit, *tail, 1);
  }

  Result<Unit> with_power(const Unit& unit, bool minutes) {
    if (peek() != '^') return unit;
    ++at_;
    int sign = 1;
    if (peek() == '-' || peek() == '+') sign = text_[at_++] == '-' ? -1 : 1;
    // One digit from 1 to 9 is the whole exponent; a second digit is left unread and makes the
    // text fail.
    if (!(peek() >= '1' && peek() <= '9')) return fail_here();
    const int power = sign * (text_[at_++] - '0');
    // This gives 2 pi / 60, about 0.105 rad/s, where the plain power would give 1/60 per second
    // without an angle and so no speed.
    if (minutes && power == -1) return *symbol_unit("rpm");
    return raised(unit, power);
  }

  // Messages are appended, not concatenated: g++ 12 warns falsely of an
  // overlap otherwise. Letters split into symbols, the longest reading first at each place.
  static bool symbols(std::string_view letters, std::vector<Unit>& out, const char*& last) {
    // splits[i]: the rest from i splits into symbols. Worked out from the
    // end, so each place is looked at once, not once per way of getting there.
    constexpr std::size_t LONGEST = 5;  // "krpm", "Ohms", "mOhms"
    // The extra last entry is the empty rest, which counts as split; the entries before it build
    // on it.
    std::vector<bool> splits(letters.size() + 1, false);
    splits[letters.size()] = true;
    for (std::size_t i = letters.size(); i-- > 0;) {
      for (std::size_t n = 1; n <= LONGEST && i + n <= letters.size() && !splits[i]; ++n) {
        // The entry at i + n is already final, because i runs downwards.
        splits[i] = splits[i + n] && symbol_unit(letters.substr(i, n));
      }
    }
    if (!splits[0]) return false;
    for (std::size_t i = 0; i < letters.size();) {
      for (std::size_t n = std::min(LONGEST, letters.size() - i); n > 0; --n) {
        // Taking only pieces whose rest still splits keeps the longest-first choice out of dead
        // ends: "gft" skips gf, since t is no symbol, and reads g, then ft. It also means some n
        // fits at each place, so i moves on. "mNm" reads mN, then m, though m, N, m would split
        // too.
        const std::optional<Unit> unit =
            splits[i + n] ? symbol_unit(letters.substr(i, n), &last) : std::nullopt;
        if (!unit) continue;
        out.push_back(*unit);
        i += n;
        break;
      }
    }
    return true;
  }

  // The null character at the end matches none of the characters the callers test for, so they
  // need no bounds check.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  Failure fail_here() const {
    if (at_ >= text_.size()) return Failure{"the unit ends too early"};
    std::string text = "\"";
    text.append(text_, at_).append("\" does not read as a unit");
    return Failure{text};
  }

  // An owned copy, since parse_unit may pass a temporary string.
  std::string text_;
  std::size_t at_ = 0;
};

}  // namespace

const DimensionInfo& dimension_info(Dimension dimension) {
  for (const DimensionInfo& info : DIMENSIONS) {
    if (info.dimension == dimension) return info;
  }
  // Each enumerator has a row, so this is reached only by a value outside the enumeration.
  return DIMENSIONS[0];
}

// For exponents that several rows share, the first row wins.
std::optional<Dimension> dimension_with(const Exponents& exponents) {
  for (const DimensionInfo& info : DIMENSIONS) {
    if (info.exponents == exponents) return info.dimension;
  }
  return std::nullopt;
}

Exponents reciprocal(const Exponents& exponents) {
  Exponents out;
  for (std::size_t i = 0; i < out.of.size(); ++i) {
    out.of[i] = static_cast<std::int8_t>(-exponents.of[i]);
  }
  return out;
}

Result<Unit> parse_unit(std::string_view text) {
  // The longest a datasheet prints is some 15; nesting is read recursively.
  constexpr std::size_t LONGEST_UNIT = 64;
  // Counted in bytes, before the conversion to ASCII, so a character such as µ counts more than
  // once.
  if (text.size() > LONGEST_UNIT) return Failure{"the unit is longer than any pmdc knows"};
  Result<std::string> ascii = in_ascii(text);
  if (!ascii) return Failure{ascii.error()};
  const std::string spelled = without_loose_blanks(*ascii);
  if (spelled.empty()) return Failure{"there is no unit"};
  // 1/min is how some makers write rpm.
  if (spelled == "1/min") return *symbol_unit("rpm");
  // "/K" is "1/K", as coefficients are printed.
  if (spelled.front() == '/') return Reader("1" + spelled).read();
  return Reader(spelled).read();
}

Result<Unit> unit_for(std::string_view text, Dimension wanted) {
  Result<Unit> unit = parse_unit(text);
  if (!unit) return unit;
  const DimensionInfo& want = dimension_info(wanted);
  const std::string shown = printable(text);
  // Only the exponents are compared; the factor is left to the caller, so rpm and rad/s both pass
  // as a speed.
  if (unit->exponents == want.exponents) {
    if (wanted == Dimension::temperature && unit->kelvin) {
      return Failure{shown + " is a temperature difference: write the temperature in °C"};
    }
    return unit;
  }
  // For a speed constant given in V/krpm this is true, and the message reads "V/krpm is a back-EMF
  // constant, the reciprocal of a speed constant".
  const bool inverse = unit->exponents == reciprocal(want.exponents);
  const std::optional<Dimension> is = dimension_with(unit->exponents);
  std::string text_out = shown + " is ";
  // Without a named dimension the message states only how the unit relates to the one wanted.
  if (is) {
    text_out += std::string("a ") + dimension_info(*is).name;
    text_out += inverse ? std::string(", the reciprocal of a ") + want.name
                        : std::string(", not a ") + want.name;
  } else {
    text_out += inverse ? std::string("the reciprocal of a ") + want.name
                        : std::string("not a ") + want.name;
  }
  return Failure{text_out};
}

}  // namespace pmdc
