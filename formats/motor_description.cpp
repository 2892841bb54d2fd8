// The description file through toml++ (Debian's libtomlplusplus-dev, header
// only): it parses TOML with line and column for every error and node.
#include "formats/motor_description.h"

#include <toml++/toml.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/shown_text.h"
#include "formats/curve_data.h"
#include "motor/extended.h"

namespace pmdc {
namespace {

using M = DescribedMotor;

// Reading, lookup, unit hints and saving all run from these rows, so a new key needs a row here
// and a member in DescribedMotor. The order is that of the saved file, and wrong_unit proposes the
// first row of a matching dimension: for any current that is no_load_current.
const DescriptionKey KEYS[] = {
    {"voltage", Dimension::voltage, &M::voltage},
    {"terminal_resistance", Dimension::resistance, &M::terminal_resistance},
    {"torque_constant", Dimension::torque_constant, &M::torque_constant},
    {"speed_constant", Dimension::speed_constant, &M::speed_constant},
    {"back_emf_constant", Dimension::back_emf_constant, &M::back_emf_constant},
    {"no_load_current", Dimension::current, &M::no_load_current, Sign::not_negative},
    {"friction_torque", Dimension::torque, &M::friction_torque, Sign::not_negative},
    {"viscous_damping", Dimension::damping, &M::viscous_damping, Sign::not_negative},
    {"no_load_speed", Dimension::speed, &M::no_load_speed},
    {"stall_torque", Dimension::torque, &M::stall_torque},
    {"stall_current", Dimension::current, &M::stall_current},
    {"max_efficiency", Dimension::ratio, &M::max_efficiency},
    {"max_efficiency_current", Dimension::current, &M::max_efficiency_current},
    {"max_output_power", Dimension::power, &M::max_output_power},
    {"speed_torque_gradient", Dimension::speed_torque_gradient, &M::speed_torque_gradient},
    {"max_winding_temperature", Dimension::temperature, &M::max_winding_temperature, Sign::any},
    {"thermal_resistance_winding_housing", Dimension::thermal_resistance,
     &M::thermal_resistance_winding_housing},
    {"thermal_resistance_housing_ambient", Dimension::thermal_resistance,
     &M::thermal_resistance_housing_ambient},
    {"thermal_resistance", Dimension::thermal_resistance, &M::thermal_resistance},
    {"ambient_temperature", Dimension::temperature, &M::ambient_temperature, Sign::any},
    {"resistance_temperature", Dimension::temperature, &M::resistance_temperature, Sign::any},
    {"copper_temperature_coefficient", Dimension::temperature_coefficient,
     &M::copper_temperature_coefficient, Sign::any},
    {"magnet_temperature_coefficient", Dimension::temperature_coefficient,
     &M::magnet_temperature_coefficient, Sign::any},
    {"nominal_current", Dimension::current, &M::nominal_current},
    {"gear_ratio", Dimension::number, &M::gear_ratio},
    {"gear_efficiency", Dimension::ratio, &M::gear_efficiency},
};

// toml++ 3.3 reaches an unreachable point (undefined behaviour) when it
// asks whether one of some 2000 non-ASCII characters is a blank, which it
// does outside strings and in places inside them. Those characters (° µ · Ω
// among them) are handed to it as private-use characters that it asks
// about safely, and turned back in what it gives; a private-use character
// of that block in the file itself is refused, so the exchange stays exact.
bool toml_would_fault_on(char32_t c) {
  if (c < 0xA0 || c > 0xFEFF || c == 0xA0 || c == 0x3000 || c == 0xFEFF) return false;
  // The range from U+00A0 is cut into 64 blocks of 0x3FA characters, so the index stays below 64
  // and the shift is defined. µ (U+00B5) is in block 0, whose bit is clear in the mask, and gives
  // true; the ohm sign U+2126 is in block 8, whose bit is set, and gives false.
  const std::uint64_t index = (c - 0xA0u) / 0x3FAu;
  return ((1ULL << index) & 0x7FFFFFFFFFFFF75EULL) == 0 && index != 5 && index != 7;
}

constexpr char32_t STAND_IN_BLOCK = 0xE000;   // U+E000 to U+E7FF
constexpr char32_t STAND_IN_SECOND = 0xE400;  // where the second range starts
// One past U+00A0, which is not exchanged. Block 0 ends at U+0499, which maps to U+E3F8, so it
// stays below STAND_IN_SECOND.
constexpr char32_t FIRST_FAULTING = 0xA1;
constexpr char32_t SECOND_FAULTING = 0xA0 + 11 * 0x3FA;

char32_t stand_in(char32_t c) {
  // ° (U+00B0) is 0xF past FIRST_FAULTING and becomes U+E00F; stood_for takes the same distance
  // back from U+E000 to reach U+00B0. The two functions must change together.
  return c < SECOND_FAULTING ? STAND_IN_BLOCK + (c - FIRST_FAULTING)
                             : STAND_IN_SECOND + (c - SECOND_FAULTING);
}

char32_t stood_for(char32_t c) {
  return c < STAND_IN_SECOND ? FIRST_FAULTING + (c - STAND_IN_BLOCK)
                             : SECOND_FAULTING + (c - STAND_IN_SECOND);
}

bool is_stand_in(char32_t c) {
  // Being in the block is not enough: U+E3F9 would stand for U+049A, which is never exchanged, so
  // it counts as an ordinary character.
  return c >= STAND_IN_BLOCK && c < STAND_IN_BLOCK + 0x800 && toml_would_fault_on(stood_for(c));
}

void append_utf8(std::string& out, char32_t c) {
  // There is no one-byte form, so c must be 0x80 or above. U+00B0 gives the bytes C2 B0, and
  // U+E00F gives EE 80 8F.
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
}

// Each well-formed two- or three-byte character mapped, all else as it is.
template <class Map>
std::string mapped(std::string_view text, const Map& map) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    // Checks the bounds before the byte, so a sequence cut off by the end of the text is not read
    // past it; its bytes are copied one at a time.
    const auto tail = [&](std::size_t k) { return i + k < text.size() && (b(k) & 0xC0) == 0x80; };
    std::size_t length = 1;
    char32_t c = b(0);
    if ((b(0) & 0xE0) == 0xC0 && tail(1)) {
      length = 2;
      c = ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    } else if ((b(0) & 0xF0) == 0xE0 && tail(1) && tail(2)) {
      length = 3;
      c = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    }
    // A length of 1 means ASCII, a malformed byte or a byte of a four-byte character, none of
    // which the map is asked about.
    const std::optional<char32_t> to = length > 1 ? map(c) : std::nullopt;
    if (to) {
      append_utf8(out, *to);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string for_toml(std::string_view text) {
  // One character replaces one character, so a column counted in characters still fits the user's
  // file.
  return mapped(text, [](char32_t c) {
    return toml_would_fault_on(c) ? std::optional<char32_t>(stand_in(c)) : std::nullopt;
  });
}

// Whatever comes out of the parser and is shown or interpreted as user text goes through here:
// strings, unknown key names and error descriptions.
std::string from_toml(std::string_view text) {
  return mapped(text, [](char32_t c) {
    return is_stand_in(c) ? std::optional<char32_t>(stood_for(c)) : std::nullopt;
  });
}

bool has_stand_in(std::string_view text) {
  bool found = false;
  (void)mapped(text, [&found](char32_t c) {
    // mapped serves only as the decoder here: the empty result leaves the text as it is, and the
    // copy is dropped.
    found = found || is_stand_in(c);
    return std::optional<char32_t>();
  });
  return found;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the number at the start of text: sign, digits with a point,
// an exponent where e is followed by digits; and its significant digits.
std::size_t number_length(std::string_view text, int& significant) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  significant = 0;
  bool leading = true, digits = false;
  for (; i < text.size() && (is_digit(text[i]) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      // A second point ends the number, so "1.2.3" has length 3.
      if (text.substr(0, i).find('.') != std::string_view::npos) break;
      continue;
    }
    digits = true;
    if (text[i] != '0') leading = false;
    // Zeros count once a nonzero digit has been seen: "0.0250" has 3 significant digits, and "000"
    // has none.
    if (!leading) ++significant;
  }
  // A sign or a point alone is no number; callers take length 0 as the refusal.
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // j looks ahead and i moves only when a digit follows, so in "5e" the number is "5" and the e
    // is left for the unit.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

// strtod and strtold, not from_chars: the browser build's C++ library has
// none for floating point. The program never changes the C locale, so the
// point is '.'. A longer number is held to the extended format's digits.
std::optional<long double> parsed(std::string_view number, bool extended) {
  const std::string text(number);
  char* end = nullptr;
  // Without extended, the value is the double nearest the text, merely widened: "0.1" gives the
  // double 0.1 and not the closer long double. number_text relies on this when it writes a value
  // in its short double form.
  const long double value = extended ? std::strtold(text.c_str(), &end)
                                     : static_cast<long double>(std::strtod(text.c_str(), &end));
  // The whole text must have been used, and a number too large for the type, such as 1e999,
  // arrives as infinity and is refused.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return extended_value(Extended{value});
}

// Outside text in double quotes. Appended, not concatenated: g++ 12 warns
// falsely of an overlapping copy for "\"" + a temporary.
std::string in_quotes(std::string_view text) {
  std::string out(1, '"');
  out.append(printable(text)).append(1, '"');
  return out;
}

// Strips spaces only; a tab stays and becomes part of the number or unit.
std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string where(const toml::source_region& region) {
  return "line " + std::to_string(region.begin.line) + ", column " +
         std::to_string(region.begin.column);
}

// "rpm/V is a speed constant, not a torque constant: write speed_constant =
// ...", or the example of the unit wanted.
std::string wrong_unit(const DescriptionKey& key, std::string_view value, const std::string& why) {
  // The hint needs a unit that parses and whose exponents belong to a known dimension; otherwise
  // the example is given.
  if (const Result<Unit> unit = parse_unit(trimmed(unit_part(value)))) {
    if (const std::optional<Dimension> is = dimension_with(unit->exponents)) {
      for (const DescriptionKey& other : KEYS) {
        // Keys of the same dimension are passed over, because the unit was then right and
        // something else failed: "1e999 V" for voltage is out of range and gets the example.
        if (other.dimension == *is && other.dimension != key.dimension) {
          return why + ": write " + other.name + " = " + in_quotes(value);
        }
      }
    }
  }
  const DimensionInfo& info = dimension_info(key.dimension);
  return why + "; a " + info.name + " is written like " + key.name + " = \"" + info.example + "\"";
}

bool sign_fits(Sign sign, long double value) {
  if (sign == Sign::positive) return value > 0;
  if (sign == Sign::not_negative) return value >= 0;
  return true;
}

// A plain number: bare, or as text ("43", "43:1").
Status take_number(const DescriptionKey& key, const toml::node& node, DescribedMotor& motor) {
  const std::string at = where(node.source()) + ": " + key.name + ": ";
  std::optional<long double> value;
  // Gives nothing for a text node, which the next branch reads.
  if (const std::optional<double> number = node.value<double>()) value = *number;
  if (const auto* text = node.as_string()) {
    std::string_view written = text->get();
    // The length test leaves a bare ":1" whole, so it fails as a number instead of becoming an
    // empty one.
    if (written.size() > 2 && written.substr(written.size() - 2) == ":1") {
      written.remove_suffix(2);
    }
    int significant = 0;
    const std::string whole = trimmed(written);
    // The number must fill the text: "43 x" has a number of length 2 in 4 characters and is
    // refused. from_toml is not needed, as only ASCII can match.
    if (number_length(whole, significant) == whole.size() && !whole.empty()) {
      value = parsed(whole, significant > 17);
    }
  }
  if (!value) {
    return Failure{at + "write it as a number, as " + key.name + " = " +
                   dimension_info(key.dimension).example};
  }
  if (!sign_fits(key.sign, *value)) {
    return Failure{at +
                   (key.sign == Sign::positive ? "must be above zero" : "must be zero or more")};
  }
  motor.*key.member = *value;
  return {};
}

Status take_value(const DescriptionKey& key, const toml::node& node, DescribedMotor& motor) {
  // Goes first because such a value has no unit, which the steps below insist on.
  if (key.dimension == Dimension::number) return take_number(key, node, motor);
  const std::string at = where(node.source()) + ": " + key.name + ": ";
  const auto* text = node.as_string();
  if (!text) {
    const char* what = node.is_number() ? "a bare number has no unit" : "the value is no text";
    return Failure{at + what + ": write it with its unit, as " + key.name + " = \"" +
                   dimension_info(key.dimension).example + "\""};
  }
  // Has to come before the unit is read: µ is still U+E014 in the parser's text and would match no
  // unit, and messages would show the wrong character.
  const std::string value = from_toml(text->get());
  const Result<long double> si = read_quantity(value, key.dimension);
  if (!si) return Failure{at + wrong_unit(key, value, si.error())};
  // Checked after conversion to SI, on the value that will be stored.
  if (!sign_fits(key.sign, *si)) {
    return Failure{at + in_quotes(value) + " must be " +
                   (key.sign == Sign::positive ? "above zero" : "zero or more")};
  }
  motor.*key.member = *si;
  return {};
}

// The significant digits that always read back to the same 64-bit
// significand: fixed, not the C library's LDBL_DECIMAL_DIG, which is 36
// where long double is quadruple, so a file saved in the browser holds the
// digits a native one does.
constexpr int EXTENDED_DECIMAL_DIGITS = 21;

// Shortest digits for a double, all the digits an extended value needs
// otherwise: either reads back as itself.
std::string number_text(long double value) {
  const double as_double = static_cast<double>(value);
  // Short text is enough here because read_quantity parses up to 17 significant digits as a
  // double. Anything else gets 21 digits, which puts it above that limit and has it read as a long
  // double.
  if (static_cast<long double>(as_double) == value) return shortest_number(as_double);
  char buffer[80];
  // The precision counts digits after the point, and one stands before it, hence the minus 1.
  std::snprintf(buffer, sizeof buffer, "%.*Le", EXTENDED_DECIMAL_DIGITS - 1, value);
  return buffer;
}

std::string toml_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // As a plain char, a UTF-8 byte could be negative and pass for a control character; unsigned,
    // it is 0x80 or above and is copied as it is.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", u);
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::span<const DescriptionKey> description_keys() {
  return KEYS;
}

// The result is a view into the caller's text and lives no longer than that. "25 mNm/A" gives
// "mNm/A"; trailing spaces are kept, and text without a number gives an empty view.
std::string_view unit_part(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int significant = 0;
  const std::size_t length = number_length(text, significant);
  if (length == 0) return {};
  text.remove_prefix(length);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// The match is exact, case included. The pointer is into the static table, so it stays valid and
// must not be freed.
const DescriptionKey* find_description_key(std::string_view name) {
  for (const DescriptionKey& key : KEYS) {
    if (name == key.name) return &key;
  }
  return nullptr;
}

Result<long double> read_quantity(std::string_view text, Dimension wanted) {
  const std::string whole = trimmed(text);
  int significant = 0;
  const std::size_t length = number_length(whole, significant);
  if (length == 0) {
    return Failure{in_quotes(whole) + " does not start with a number"};
  }
  // Cut from a string_view, since substr on the string itself would return a temporary and leave
  // number dangling.
  const std::string_view number = std::string_view(whole).substr(0, length);
  // 17 digits are enough to tell any two doubles apart; a number with more is read at extended
  // precision.
  const std::optional<long double> value = parsed(number, significant > 17);
  if (!value) return Failure{in_quotes(number) + " is out of range"};
  const std::string unit_text = trimmed(std::string_view(whole).substr(length));
  if (unit_text.empty()) {
    return Failure{in_quotes(whole) + " has no unit"};
  }
  // The wanted dimension is passed along, so a unit of another kind fails here and take_value
  // turns the error into a hint.
  const Result<Unit> unit = unit_for(unit_text, wanted);
  if (!unit) return Failure{unit.error()};
  return extended_value(Extended{*value} * unit->factor);
}

Result<DescriptionReading> read_motor_description(std::string_view text) {
  // Must come before for_toml: afterwards a U+E00F typed by the user could not be told from an
  // exchanged ° and would come back as one.
  if (has_stand_in(text)) {
    return Failure{"a private-use character (U+E000 to U+E7FF) is not accepted"};
  }
  toml::table table;
  try {
    table = toml::parse(for_toml(text));
  } catch (const toml::parse_error& error) {
    return Failure{where(error.source()) + ": " + from_toml(error.description())};
  }
  DescriptionReading reading;
  // toml++ keeps a table sorted by key, so warnings, and the error reported when several values
  // are wrong, follow the alphabet and not the file.
  for (auto&& [name, node] : table) {
    if (name.str() == "name") {
      const auto* value = node.as_string();
      if (!value)
        return Failure{where(node.source()) + ": name: write the name as text, name = \"...\""};
      reading.motor.name = from_toml(value->get());
      continue;
    }
    // Looked up without from_toml: the known keys are ASCII, so a name with an exchanged character
    // could not match anyway.
    const DescriptionKey* key = find_description_key(name.str());
    if (!key) {
      reading.warnings.push_back(where(name.source()) + ": unknown key " +
                                 printable(from_toml(name.str())) + " is ignored");
      continue;
    }
    // The first bad value ends the reading, and the warnings gathered so far are dropped with it.
    if (Status taken = take_value(*key, node, reading.motor); !taken) return Failure{taken.error()};
  }
  return reading;
}

std::vector<WrittenValue> written_values(std::string_view text) {
  std::vector<WrittenValue> values;
  // Text that cannot be read gives an empty list and no error; read_motor_description is the one
  // that tells why.
  if (has_stand_in(text)) return values;
  toml::table table;
  try {
    table = toml::parse(for_toml(text));
  } catch (const toml::parse_error&) {
    return values;
  }
  for (auto&& [name, node] : table) {
    const std::string key = from_toml(name.str());
    // Unknown keys are left out, but values are not checked: a text with a wrong unit is listed as
    // written.
    if (key != "name" && !find_description_key(key)) continue;
    if (const auto* value = node.as_string()) {
      const std::string written = from_toml(value->get());
      values.push_back({key, written, key + " = " + toml_string(written)});
    } else if (const std::optional<double> number = node.value<double>()) {
      // A bare number has no text of its own, hence nullopt. Arrays and tables match neither
      // branch and are skipped.
      values.push_back({key, std::nullopt, key + " = " + shortest_number(*number)});
    }
  }
  return values;
}

std::string format_motor_description(const DescribedMotor& motor) {
  std::string text = "# A motor for pmdc, in SI units.\n";
  if (!motor.name.empty()) text += "name = " + toml_string(motor.name) + "\n";
  for (const DescriptionKey& key : KEYS) {
    const DescribedMotor::Value& value = motor.*key.member;
    // An unset value gets no line, so reading the file back leaves it unset.
    if (!value) continue;
    // Written bare, without quotes or unit, in the form take_number reads.
    if (key.dimension == Dimension::number) {
      text += std::string(key.name) + " = " + number_text(*value) + "\n";
      continue;
    }
    // A ratio is kept as a fraction and written in percent.
    const bool percent = key.dimension == Dimension::ratio;
    // A ratio of 0.5 is shown as 50; the product is taken in Extended, so it is not first rounded
    // to a double.
    const long double shown = percent ? extended_value(Extended{*value} * 100) : *value;
    text += std::string(key.name) + " = \"" + number_text(shown) + " " +
            dimension_info(key.dimension).si_unit + "\"\n";
  }
  return text;
}

bool is_description_file_name(std::string_view name) {
  // Without this, size() - 5 would wrap around for a shorter name and substr would throw.
  if (name.size() < 5) return false;
  std::string tail(name.substr(name.size() - 5));
  // Lowers ASCII letters only, whatever the locale, so "Motor.TOML" is accepted.
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".toml";
}

}  // namespace pmdc
