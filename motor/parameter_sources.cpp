#include "motor/parameter_sources.h"

namespace pmdc {

const char* source_name(Source source) {
  switch (source) {
    case Source::given:
      return "given";
    case Source::solved:
      return "solved";
    case Source::from_ke:
      return "from KE";
    case Source::from_kt:
      return "from KT";
    case Source::from_no_load:
      return "no-load";
  }
  return "";
}

}  // namespace pmdc
