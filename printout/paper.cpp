#include "printout/paper.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>

namespace pmdc {

namespace {

// glibc returns these numbers in the pointer itself.
unsigned millimetres(nl_item item, locale_t locale) {
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nl_langinfo_l(item, locale)));
}

bool near(unsigned mm, double exact) {
  return std::abs(static_cast<double>(mm) - exact) < 1.0;
}

}  // namespace

std::optional<PaperSize> locale_paper() {
#ifdef __GLIBC__
  // A locale object of our own: the program's locale stays "C" for everything else.
  const locale_t locale = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  const unsigned width = millimetres(_NL_PAPER_WIDTH, locale);
  const unsigned height = millimetres(_NL_PAPER_HEIGHT, locale);
  ::freelocale(locale);
  // The locale rounds to whole millimetres; letter is 215.9 by 279.4.
  if (near(width, 215.9) && near(height, 279.4)) return LETTER_PAPER;
  if (width < 50 || height < 50 || width > 2000 || height > 2000) return std::nullopt;
  return PaperSize{width / MM_PER_INCH * POINTS_PER_INCH, height / MM_PER_INCH * POINTS_PER_INCH};
#else
  return std::nullopt;
#endif
}

}  // namespace pmdc
