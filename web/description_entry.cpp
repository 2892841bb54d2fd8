// The page's entry points for the files a user opens and for motor
// descriptions, in the module the page loads once a file is opened or the
// datasheet's values are typed: the core stays as small as it can.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/curve_table.h"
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
  if (p.state.datasheet) json += pmdc::web::check_json(p.state.datasheet->check);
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

// size bytes of a motor data file: the fields it fills, as JSON.
const char* pmdc_data_file(const char* bytes, int size) {
  const std::string_view text(bytes, size > 0 ? static_cast<std::size_t>(size) : 0);
  return hand_back(pmdc::web::data_file_json(pmdc::web::read_data_file(text)));
}

// The JSON file of the last described motor, its name and check included.
const char* pmdc_described_json() {
  const pmdc::web::EntryPage& p = pmdc::web::entry_page();
  if (!p.state.motor || !p.state.datasheet) return hand_back("");
  const pmdc::MotorState& motor = *p.state.motor;
  return hand_back(pmdc::motor_json(motor, {}, pmdc::curve_table(motor), {}, &*p.state.datasheet));
}

// The last motor as a description file, or nothing when there is none.
const char* pmdc_description_file() {
  const pmdc::web::EntryPage& p = pmdc::web::entry_page();
  return hand_back(p.state.motor ? pmdc::web::description_file(p.state) : "");
}

}  // extern "C"
