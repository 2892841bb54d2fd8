// EXPECT_STOPS(statement, code, console_text): the statement ends the run
// the program's way, with ProgramStop{code}. On a failure the message shows
// console_text (evaluated afterwards), so the report says what the console
// got.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "host/program_stop.h"

namespace pmdc::testing {

// The code of the ProgramStop the body threw, or nullopt when it returned.
template <typename Body>
std::optional<int> stop_code(Body&& body) {
  try {
    body();
  } catch (const ProgramStop& stop) {
    return stop.code;
  }
  return std::nullopt;
}

}  // namespace pmdc::testing

#define EXPECT_STOPS(statement, code, console_text)                                         \
  do {                                                                                      \
    const std::optional<int> pmdc_stop_ = ::pmdc::testing::stop_code([&] { statement; });   \
    if (pmdc_stop_) {                                                                       \
      EXPECT_EQ(*pmdc_stop_, (code)) << "stop code of " #statement "\nconsole:\n"           \
                                     << (console_text);                                     \
    } else {                                                                                \
      ADD_FAILURE() << #statement " returned without a stop\nconsole:\n" << (console_text); \
    }                                                                                       \
  } while (false)
