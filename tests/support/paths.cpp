/*
 * Joins relative paths to roots taken from macros, and returns the program's own path from a third
 * one.
 */
#include "tests/support/paths.h"

namespace pmdc::testing {

std::string program_path() {
  return PMDC_PROGRAM;
}

std::string source_path(const std::string& relative) {
  return std::string(PMDC_SOURCE_DIR) + "/" + relative;
}

std::string build_path(const std::string& relative) {
  return std::string(PMDC_BINARY_DIR) + "/" + relative;
}

}  // namespace pmdc::testing
