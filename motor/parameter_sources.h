// How each of the six parameters came to be: given (data file or console),
// solved from the data points, or derived from the other constant through
// KT = TE * KE. Reports show it; the solver clears the FIND flags as it goes.
#pragma once

namespace pmdc {

enum class Source { given, solved, from_ke, from_kt, from_no_load };

struct ParameterSources {
  Source VS = Source::given;
  Source KE = Source::given;
  Source KT = Source::from_ke;
  Source FS = Source::given;
  Source FD = Source::given;
  Source RC = Source::given;
};

// "given", "solved", "from KE", "from KT", "no-load" (from a described
// motor's no-load current or speed)
const char* source_name(Source source);

}  // namespace pmdc
