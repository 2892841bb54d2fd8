// How each of the six parameters came to be: given (data file or console),
// solved from the data points, or derived from the other constant through
// KT = TE * KE. Reports show it; the solver clears the FIND flags as it goes.
#pragma once

namespace pmdc {

enum class Source { given, solved, from_ke, from_kt };

struct ParameterSources {
  Source VS = Source::given;
  Source KE = Source::given;
  Source KT = Source::from_ke;
  Source FS = Source::given;
  Source FD = Source::given;
  Source RC = Source::given;
};

const char* source_name(Source source);  // "given", "solved", "from KE", "from KT"

}  // namespace pmdc
