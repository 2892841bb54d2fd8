// What the page's entry points share: the last state, its chart, and the
// text the last call handed back (valid until the next call).
#pragma once

#include <string>

#include "web/session.h"

namespace pmdc::web {

struct EntryPage {
  PageState state;
  ChartPicture picture;
  bool drawn = false;
  std::string text;
};

inline EntryPage& entry_page() {
  static EntryPage the_page;
  return the_page;
}

inline const char* hand_back(std::string text) {
  entry_page().text = std::move(text);
  return entry_page().text.c_str();
}

}  // namespace pmdc::web
