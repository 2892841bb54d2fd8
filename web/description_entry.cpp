// The page's entry points for motor descriptions, in the module the page
// loads once a description is opened or the datasheet's values are typed.
#include <string>
#include <utility>
#include <vector>

#include "formats/curve_data.h"
#include "web/entry_page.h"
#include "web/session.h"

using pmdc::web::hand_back;

extern "C" {

// text: a motor description file. The state as JSON, with its warnings
// and its values in SI.
const char* pmdc_describe(const char* text) {
  pmdc::web::EntryPage& p = pmdc::web::entry_page();
  pmdc::web::DescriptionState described = pmdc::web::evaluate_description(text);
  p.state = std::move(described.state);
  p.drawn = p.state.motor && p.picture.draw(*p.state.motor);
  std::string json = pmdc::web::state_json(p.state, p.drawn);
  json.pop_back();
  json += ",\"warnings\":[";
  for (std::size_t i = 0; i < described.warnings.size(); ++i) {
    json += (i ? "," : "") + pmdc::json_string(described.warnings[i]);
  }
  json += "],\"values\":[";
  for (const pmdc::WrittenValue& value : described.values) {
    if (json.back() != '[') json += ',';
    json += "{\"key\":" + pmdc::json_string(value.key) + ",\"text\":";
    json += value.text ? pmdc::json_string(*value.text) : "null";
    json += ",\"line\":" + pmdc::json_string(value.line) + "}";
  }
  return hand_back(json + "]}");
}

// The last motor as a description file, or nothing when there is none.
const char* pmdc_description_file() {
  const pmdc::web::EntryPage& p = pmdc::web::entry_page();
  return hand_back(p.state.motor ? pmdc::web::description_file(*p.state.motor) : "");
}

}  // extern "C"
