// One run of the program in-process with options, on the test machine, with
// standard output captured.
#pragma once

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_sequence.h"
#include "tests/support/machine_rig.h"

namespace pmdc::testing {

struct ResultsRun : MachineRig {
  // args: options and data file; input: the console's.
  ResultsRun(const std::vector<std::string>& args, std::string input,
             const std::optional<std::string>& stdout_failure = std::nullopt)
      : MachineRig(std::move(input)), outputs([this, stdout_failure](std::string_view text) {
          if (stdout_failure) return Status(Failure{*stdout_failure});
          out.append(text);
          return Status();
        }) {
    const Result<ParsedOptions> parsed = parse_options(args);
    if (!parsed) {
      error = parsed.error();
      return;
    }
    if (const Status opened = outputs.open(parsed->options); !opened) {
      error = opened.error();
      return;
    }
    code = run_pmdc(machine, parsed->options, outputs, Settings{});
  }

  std::string out;    // standard output
  std::string error;  // an option error
  ResultOutputs outputs;
  int code = -1;
};

inline std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + separator.size();
  }
}

// The words of a line that read whole as numbers.
inline std::vector<double> numbers_in(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() && *end == '\0') numbers.push_back(value);
  }
  return numbers;
}

}  // namespace pmdc::testing
