// Parsing the options. Each error names the word at fault; the caller puts
// it on standard error and ends with exit code 2 before anything is asked.
#include "app/options.h"

#include <cmath>
#include <cstddef>
#include <string_view>

#include "common/shown_text.h"
#include "formats/motor_description.h"
#include "formats/numeric_syntax.h"
#include "motor/units.h"
#include "motor/winding.h"

namespace pmdc {
namespace {

// A bare "--" is two characters long and so is no option word, nor is a word with a single dash
// such as "-x".
bool is_option_word(std::string_view word) {
  return word.size() > 2 && word.substr(0, 2) == "--";
}

// Both views point into the argument they were split from, so a Word is usable only while that
// argument lives.
struct Word {
  std::string_view name;                  // "--csv"
  std::optional<std::string_view> value;  // after "=", when written so
};

// Only the first "=" splits, so "--at=current=3" gives the name "--at" and the value "current=3".
// "--csv=" gives a value that is present but empty, which value_of tells apart from no "=" at all.
Word split(std::string_view word) {
  const std::size_t equals = word.find('=');
  if (equals == std::string_view::npos) return {word, std::nullopt};
  return {word.substr(0, equals), word.substr(equals + 1)};
}

constexpr const char* LOAD_FORMS = "current=AMPS, torque=INOZ or speed=RPM";

// The dimension of a load and how many SI units its bare number's unit
// (A, in*oz, RPM) is.
std::pair<Dimension, long double> load_dimension(Load load) {
  // The factor divides an SI value in read_load. Current leaves the switch for the last return,
  // because a bare current is already in amperes, the SI unit.
  switch (load) {
    case Load::torque:
      return {Dimension::torque, NM_PER_INOZ};
    case Load::speed:
      return {Dimension::speed, RAD_PER_S_PER_RPM};
    case Load::current:
      break;
  }
  return {Dimension::current, 1.0L};
}

// "current=3", "torque=100mNm" and the like.
Result<LoadRequest> read_load(std::string_view text) {
  LoadRequest request;
  request.text = std::string(text);
  const std::size_t equals = text.find('=');
  // Without an "=" this takes the whole text, which does no harm because the next check refuses
  // such a load before kind is used.
  const std::string_view kind = text.substr(0, equals);
  if (equals == std::string_view::npos) {
    return Failure{"--at " + escaped(request.text) + ": a load is " + LOAD_FORMS};
  }
  // Current has no output form: "output_current=3" matches none of the branches and is refused
  // with the list of forms.
  if (kind == "current") {
    request.load = Load::current;
  } else if (kind == "torque" || kind == "output_torque") {
    request.load = Load::torque;
  } else if (kind == "speed" || kind == "output_speed") {
    request.load = Load::speed;
  } else {
    return Failure{"--at " + escaped(request.text) + ": a load is " + LOAD_FORMS};
  }
  // kind is one of the five accepted words here, and only the two output forms begin with these
  // seven characters.
  request.output = kind.substr(0, 7) == "output_";
  const std::string_view number = text.substr(equals + 1);
  const NumberReading reading = read_number(number);
  // A bare number is already in the program's unit and is stored unconverted. An empty number is
  // kept out of this branch, whatever read_number reports for it, and falls through to the error
  // below.
  if (!number.empty() && reading.error == 0) {
    request.value = reading.value;
    return request;
  }
  // With a unit: read in SI, then in the program's own units.
  const auto [dimension, program_unit] = load_dimension(request.load);
  // The dimension limits which units fit the load. For "torque=100mNm" the SI value is 0.1 N*m,
  // and dividing by about 0.00706 N*m per in*oz gives about 14.16 in*oz.
  const Result<long double> si = read_quantity(number, dimension);
  if (!si) {
    const std::string what = "--at " + escaped(request.text) + ": " + std::string(kind);
    // With no unit after it the number itself is malformed, so the message says that; otherwise
    // the message from read_quantity explains what is wrong with the quantity.
    if (unit_part(number).empty()) return Failure{what + " must be a number"};
    return Failure{what + ": " + escaped(si.error())};
  }
  request.value = static_cast<double>(*si / program_unit);
  return request;
}

// A number with nothing after it, or nullopt.
std::optional<double> number_in(std::string_view text) {
  const NumberReading reading = read_number(text);
  // Empty text is refused on its own account, so callers can pass an empty list item or a missing
  // percentage straight in.
  if (text.empty() || reading.error != 0) return std::nullopt;
  return reading.value;
}

// One voltage, or for a comparison a list of them: 12,18,24.
Status read_supply(std::string_view text, Options& o) {
  // A second --supply replaces the list of the first instead of adding to it.
  o.supplies.clear();
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // At the last item comma is npos, and the huge length that results is cut by substr to the end
    // of the text. "12,18,24" is read as "12" from 0, "18" from 3 and "24" from 6.
    const std::string_view one = text.substr(start, comma - start);
    const std::optional<double> volts = number_in(one);
    // Written as a negated comparison so that a NaN would be refused too. An empty item, as in
    // "12,,24" or after a trailing comma, has no number and fails here.
    if (!volts || !(*volts > 0)) {
      return Failure{"--supply " + escaped(text) + ": the supply is a voltage above zero"};
    }
    o.supplies.push_back(*volts);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // The loop stores at least one voltage before it can break, so front() has an element to return.
  o.supply_V = o.supplies.front();
  return {};
}

Status read_winding_temperature(std::string_view text, Options& o) {
  const std::optional<double> celsius = number_in(text);
  const std::string shown = "--winding-temperature " + escaped(text);
  if (!celsius) return Failure{shown + ": the temperature is a number of degrees Celsius"};
  // Exactly -273.15 is accepted; only lower values are refused.
  if (*celsius < ABSOLUTE_ZERO_C) return Failure{shown + ": that is below absolute zero (-273.15)"};
  o.winding_C = celsius;
  return {};
}

// RATIO or RATIO:EFFICIENCY, the efficiency in percent with or without
// its sign. A fraction (0.72) would be taken for 0.72 %: refused, with
// the percentage it most likely meant.
Status read_gear(std::string_view text, Options& o) {
  const std::string shown = "--gear " + escaped(text);
  const std::size_t colon = text.find(':');
  // Without a colon, substr takes the whole text as the ratio.
  const std::optional<double> ratio = number_in(text.substr(0, colon));
  if (!ratio || !(*ratio > 0)) return Failure{shown + ": the ratio is a number above zero"};
  // A ratio given alone means a gear without loss, an efficiency of 1.
  Gear gear{*ratio, 1};
  if (colon != std::string_view::npos) {
    std::string_view percent = text.substr(colon + 1);
    // One percent sign at most is dropped, so "10:72%" and "10:72" read alike while "10:72%%"
    // leaves a sign behind for number_in.
    if (!percent.empty() && percent.back() == '%') percent.remove_suffix(1);
    const std::optional<double> efficiency = number_in(percent);
    if (!efficiency || !(*efficiency > 0) || *efficiency > 100) {
      return Failure{shown + ": the efficiency is a percentage above 0 and at most 100"};
    }
    // Exactly 1 passes as 1 %. For "10:0.72" the hint is computed as 0.72 * 100 = 72, and the
    // message proposes "10:72 for 72 %".
    if (*efficiency < 1) {
      const std::string meant = std::to_string(std::lround(*efficiency * 100));
      return Failure{shown + ": the efficiency is a percentage (write " +
                     std::string(text.substr(0, colon)) + ":" + meant + " for " + meant + " %)"};
    }
    // Gear holds the efficiency as a fraction, so 72 becomes 0.72.
    gear.efficiency = static_cast<double>(static_cast<long double>(*efficiency) / 100.0L);
  }
  o.gear = gear;
  return {};
}

// Walks the arguments once with next_ as the cursor. run() takes option words while option()
// returns true, then deals with the file names and the checks that need all options known.
// Handlers report trouble through fail(), which records the first error and returns false, so a
// false return stops the loop without further signalling.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  Result<ParsedOptions> run() {
    while (next_ < args_.size() && !error_) {
      const std::string& word = args_[next_];
      // The "--" itself is consumed, so the word after it is taken as a file name even when it
      // starts with dashes.
      if (word == "--") {
        ++next_;
        after_double_dash_ = true;
        break;
      }
      // The first word that is no option stays unconsumed for the file handling below. That
      // includes "-" and words with a single dash.
      if (word.size() < 2 || word.compare(0, 2, "--") != 0) break;
      ++next_;
      if (!option(word)) break;
    }
    // Help and version skip the checks across options, so a clash such as two results on standard
    // output does not hide the help text.
    if (!error_ && !result_.options.help && !result_.options.version) {
      // Decided only after the loop because --compare may stand before or after a --supply list;
      // checking inside read_supply would make the order of options matter.
      if (result_.options.compare) {
        take_motor_files();
      } else if (result_.options.supplies.size() > 1) {
        fail("--supply takes one voltage; a list of them is for --compare");
      } else {
        if (next_ < args_.size()) result_.options.data_file = args_[next_++];
        warn_about_later_options();
        check_standard_output();
        check_gear_loads();
      }
    }
    // An error takes precedence over whatever was already filled into result_.
    if (error_) return Failure{*error_};
    return result_;
  }

 private:
  // false when the parse ends here (an error, --help, --version).
  bool option(std::string_view word) {
    // The views in w point into the argument list, not at the cursor, so value_of can advance
    // next_ while w stays valid.
    const Word w = split(word);
    Options& o = result_.options;
    if (w.name == "--help" || w.name == "--version") {
      if (w.value) return fail(std::string(w.name) + " takes no value");
      (w.name == "--help" ? o.help : o.version) = true;
      return false;
    }
    if (w.name == "--report" || w.name == "--no-chart" || w.name == "--compare") {
      if (w.value) return fail(std::string(w.name) + " takes no value");
      (w.name == "--report" ? o.report : w.name == "--no-chart" ? o.no_chart : o.compare) = true;
      return true;
    }
    if (w.name == "--csv" || w.name == "--json" || w.name == "--at") {
      const std::optional<std::string> value = value_of(w);
      // value_of has already recorded the error, so returning false is enough.
      if (!value) return false;
      if (w.name == "--csv") o.csv = *value;
      if (w.name == "--json") o.json = *value;
      if (w.name == "--at") {
        Result<LoadRequest> request = read_load(*value);
        if (!request) return fail(request.error());
        // Each --at adds a load in the order typed, whereas a repeated --csv or --json overwrites
        // the name before it.
        o.at.push_back(*request);
      }
      return true;
    }
    if (w.name == "--supply" || w.name == "--winding-temperature" || w.name == "--gear") {
      return what_if(w);
    }
    return fail("unknown option " + escaped(word) + " (pmdc --help lists them)");
  }

  bool what_if(const Word& w) {
    const std::optional<std::string> value = value_of(w);
    if (!value) return false;
    Options& o = result_.options;
    Status read;
    if (w.name == "--supply") read = read_supply(*value, o);
    if (w.name == "--winding-temperature") read = read_winding_temperature(*value, o);
    if (w.name == "--gear") read = read_gear(*value, o);
    // A failed read goes through fail(), whose false result ends the loop in run().
    return read.ok() || fail(read.error());
  }

  // The value after "=" or the next word; a word that is itself an option
  // is taken for a forgotten value, not for a file name.
  std::optional<std::string> value_of(const Word& w) {
    std::string what = "a file name, or - for standard output";
    if (w.name == "--at") what = LOAD_FORMS;
    if (w.name == "--supply") what = "VOLTS";
    if (w.name == "--winding-temperature") what = "degrees Celsius";
    if (w.name == "--gear") what = "RATIO or RATIO:EFFICIENCY";
    std::optional<std::string> value;
    if (w.value) {
      // "--csv=" leaves the value unset and so counts as missing. A value after "=" may begin with
      // dashes; one in the next word may not.
      if (!w.value->empty()) value = std::string(*w.value);
    } else if (next_ < args_.size() && args_[next_].compare(0, 2, "--") != 0) {
      // Stepping past the value here keeps run() from reading it as the data file name.
      value = args_[next_++];
    }
    if (!value) fail(std::string(w.name) + " needs a value: " + what);
    return value;
  }

  // Every word after the options names a motor; one that looks like an
  // option is refused, since it would otherwise be taken for a file.
  void take_motor_files() {
    Options& o = result_.options;
    for (; next_ < args_.size(); ++next_) {
      // After an explicit "--" the user has said that only file names follow, so dashes are
      // allowed there.
      if (is_option_word(args_[next_]) && !after_double_dash_) {
        fail(escaped(args_[next_]) + " comes after the motor files; options go before them");
        return;
      }
      o.motor_files.push_back(args_[next_]);
    }
    if (o.motor_files.empty()) {
      fail("--compare needs at least one motor file");
      return;
    }
    check_standard_output();
  }

  void warn_about_later_options() {
    // next_ already stands behind the data file, so that name is not examined. Only the first
    // ignored option is reported.
    for (std::size_t i = next_; i < args_.size(); ++i) {
      if (is_option_word(args_[i])) {
        result_.warning = "warning: " + escaped(args_[i]) +
                          " comes after the data file name and is ignored; options go before it";
        return;
      }
    }
  }

  // Two results on one stream could not be told apart by whoever reads it.
  void check_standard_output() {
    if (const Status one = check_result_streams(result_.options); !one) fail(one.error());
  }

  // Only a motor description can bring its own gear; a data file never does.
  void check_gear_loads() {
    const Options& o = result_.options;
    // More than five characters are needed, so a file called just ".toml" does not count. The
    // comparison respects case.
    const bool described = o.data_file && o.data_file->size() > 5 &&
                           o.data_file->compare(o.data_file->size() - 5, 5, ".toml") == 0;
    // For a description the decision is left open here, since its gear is unknown until the file
    // is read.
    if (o.has_output_load() && !o.gear && !described) {
      fail("--at output_torque= and output_speed= need a gear: --gear RATIO[:EFFICIENCY]");
    }
  }

  // Returns false so that callers can record an error and stop in one statement. Keeping the first
  // error means a later consequence cannot cover up its cause.
  bool fail(const std::string& text) {
    if (!error_) error_ = text;
    return false;
  }

  // A reference, so the argument list must outlive the parser; parse_options keeps to this by
  // using the parser within one call.
  const std::vector<std::string>& args_;
  // The index of the first word not yet consumed.
  std::size_t next_ = 0;
  bool after_double_dash_ = false;
  ParsedOptions result_;
  std::optional<std::string> error_;  // the first one only
};

}  // namespace

bool Options::has_output_load() const {
  for (const LoadRequest& request : at) {
    if (request.output) return true;
  }
  return false;
}

// Names are compared here as they are spelt. ResultOutputs::open calls this again once it has
// replaced names that stand for standard output by "-".
Status check_result_streams(const Options& o) {
  // An unset name does not equal "-", so only results actually asked for are counted.
  const int on_stdout =
      (o.prints_text() ? 1 : 0) + (o.csv == "-" ? 1 : 0) + (o.json == "-" ? 1 : 0);
  if (on_stdout > 1) {
    return Failure{
        "standard output can take only one of --report/--at, --csv - and --json -; "
        "write the others to files"};
  }
  if (o.csv && o.json && *o.csv != "-" && *o.csv == *o.json) {
    return Failure{"--csv and --json name the same file " + escaped(*o.csv)};
  }
  return {};
}

// The result owns copies of its strings, so it may outlive args.
Result<ParsedOptions> parse_options(const std::vector<std::string>& args) {
  return Parser(args).run();
}

}  // namespace pmdc
