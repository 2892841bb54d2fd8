// Where the tests find the program and the trees it was built from.
#pragma once

#include <string>

namespace pmdc::testing {

// The built pmdc, a file of the source tree, a file of the build tree.
std::string program_path();
std::string source_path(const std::string& relative);
std::string build_path(const std::string& relative);

}  // namespace pmdc::testing
