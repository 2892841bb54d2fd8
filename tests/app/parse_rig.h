// The option parse as the tests look at it: its message, or what it read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace pmdc::testing {

// The message of a parse that fails; empty for one that succeeds.
inline std::string error_of(const std::vector<std::string>& args) {
  const Result<ParsedOptions> parsed = parse_options(args);
  return parsed ? std::string() : parsed.error();
}

// A parse that must succeed.
inline ParsedOptions sound(const std::vector<std::string>& args) {
  const Result<ParsedOptions> parsed = parse_options(args);
  EXPECT_EQ(error_of(args), "");
  return parsed ? *parsed : ParsedOptions{};
}

}  // namespace pmdc::testing
