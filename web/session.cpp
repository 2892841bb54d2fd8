#include "web/session.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "chart/chart.h"
#include "chart/chart_context.h"
#include "chart/curve_table.h"
#include "chart/display_init.h"
#include "formats/curve_data.h"
#include "formats/data_file.h"
#include "formats/field_rules.h"
#include "formats/numeric_syntax.h"
#include "formats/report.h"
#include "motor/motor_failure.h"
#include "motor/operating_point.h"
#include "motor/solver.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc::web {
namespace {

std::string field_text(const Fields& fields, const std::string& key) {
  const auto found = fields.find(key);
  return found == fields.end() ? std::string() : found->second;
}

// The six values in the data file's order, KT only where KE is blank.
// A refused value stands as given, so the fields after it are still checked.
void take_parameters(const Fields& fields, MotorState& motor, PageState& state) {
  DataFileFields order;
  while (const std::optional<MotorField> field = order.next()) {
    const char* key = field_name(*field);
    const Result<TypedValue> typed = check_typed_value(*field, field_text(fields, key));
    if (!typed) state.refusals[key] = typed.error();
    order.take(motor, typed ? typed->value : 1, typed ? typed->blank : false);
  }
}

bool is_separator(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// As the point prompts read an answer: the first word, the rest dropped.
// nullopt for nothing typed yet.
std::optional<std::string_view> first_word(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && is_separator(text[start])) ++start;
  if (start == text.size()) return std::nullopt;
  std::size_t end = start;
  while (end < text.size() && !is_separator(text[end])) ++end;
  return text.substr(start, end - start);
}

// Point n from Vn and Nn; false while it is not there or not accepted.
bool take_point(const Fields& fields, MotorState& motor, std::uint16_t n, PageState& state) {
  const std::string number = std::to_string(n);
  const std::string v_key = std::string("V").append(number);
  const std::string n_key = std::string("N").append(number);
  const std::string volts_text = field_text(fields, v_key), rpm_text = field_text(fields, n_key);
  const std::optional<std::string_view> volts = first_word(volts_text);
  const std::optional<std::string_view> rpm = first_word(rpm_text);
  if (!volts || !rpm) return false;
  const NumberReading v = read_number(*volts), r = read_number(*rpm);
  if (v.error != 0 || r.error != 0) {
    state.refusals[v.error != 0 ? v_key : n_key] = std::string(POINT_NOT_NUMBERS);
    return false;
  }
  motor.DATAPOINTS = n;
  motor.VOLTS[n] = v.value;
  motor.RPM[n] = r.value;
  const std::vector<PointRefusal> refusals = point_refusals(motor, n);
  for (const PointRefusal& refusal : refusals) {
    std::string& line = state.refusals[refusal.part == PointPart::rpm ? n_key : v_key];
    if (!line.empty()) line += ' ';
    line += refusal.message;
  }
  return refusals.empty();
}

// The file's bytes, no more than the program reads of a file.
class TextBytes final : public ByteSource {
 public:
  explicit TextBytes(std::string_view text) : text_(text.substr(0, MAX_DATA_FILE_BYTES)) {}
  int peek() override { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1; }
  int get() override {
    const int byte = peek();
    if (byte >= 0) ++at_;
    return byte;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

DataFileReading read_data_file(std::string_view bytes) {
  DataFileReading reading;
  TextBytes source(bytes);
  DataFileFields order;
  MotorState motor;
  std::size_t line_number = 0;
  while (const std::optional<MotorField> field = order.next()) {
    if (at_data_end(source)) {
      reading.unread = field_name(*field);
      break;
    }
    const std::string line = read_data_line(source);
    ++line_number;
    const Result<TypedValue> typed = check_typed_value(*field, line);
    if (!typed) {
      if (++reading.refused <= MOST_REFUSALS_KEPT) {
        reading.refusals.push_back("line " + std::to_string(line_number) + ": " + typed.error());
      }
      continue;
    }
    reading.fields[field_name(*field)] = line;
    order.take(motor, typed->value, typed->blank);
  }
  return reading;
}

std::string data_file_json(const DataFileReading& reading) {
  std::string out = "{\"fields\":{";
  for (const auto& [key, line] : reading.fields) {
    if (out.back() != '{') out += ',';
    out += json_string(key) + ':' + json_string(line);
  }
  out += "},\"refusals\":[";
  for (const std::string& line : reading.refusals) {
    if (out.back() != '[') out += ',';
    out += json_string(line);
  }
  out += "],\"refused\":" + std::to_string(reading.refused) + ",\"unread\":";
  out += reading.unread ? json_string(*reading.unread) : "null";
  return out + "}";
}

Fields fields_from_lines(const std::string& lines) {
  Fields fields;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
    start = end + 1;
  }
  return fields;
}

PageState evaluate(const Fields& fields) {
  PageState state;
  MotorState motor;
  take_parameters(fields, motor, state);
  if (!state.refusals.empty()) return state;
  for (const bool find : {motor.FINDKE, motor.FINDFS, motor.FINDFD, motor.FINDRC}) {
    if (find) ++state.points_asked;
  }
  bool points_in = true;
  for (std::uint16_t n = 1; n <= state.points_asked; ++n) {
    // Each point is held against the ones before it, as the prompts do.
    if (!take_point(fields, motor, n, state)) {
      points_in = false;
      break;
    }
  }
  if (!points_in) return state;
  state.complete = true;
  try {
    GETMISSINGPARAMETERS(motor);
    state.motor = motor;
  } catch (const MotorFailure& failure) {
    state.failure = failure.what();
  }
  return state;
}

namespace {

// Plane byte b's eight pixels, a bit each, where a word of four pixel pairs
// holds them: pixel k (bit 7 - k) in bit 0 of its nibble, pair k / 2 a
// byte, the left pixel of a pair in the high nibble. A plane word's four
// bytes so, each shifted by its plane, or-ed are the eight pixels' colour
// indexes two a byte: four look-ups in place of a pass over each pixel.
constexpr std::array<std::uint32_t, 256> PAIR_BITS = [] {
  std::array<std::uint32_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned k = 0; k < 8; ++k)
      table[b] |= std::uint32_t{(b >> (7 - k)) & 1u} << (8 * (k / 2) + 4 * (1 - k % 2));
  return table;
}();

std::uint32_t pixel_pairs(vga::PlaneWord w) {
  return PAIR_BITS[w & 0xFF] | PAIR_BITS[(w >> 8) & 0xFF] << 1 | PAIR_BITS[(w >> 16) & 0xFF] << 2 |
         PAIR_BITS[w >> 24] << 3;
}

// The 256 pairs of colour indexes as two RGBA pixels each, the left one
// from the high nibble.
std::array<std::uint8_t, 256 * 8> rgba_pairs(const vga::Adapter& adapter) {
  std::array<std::uint32_t, vga::COLOUR_COUNT> words{};
  for (int c = 0; c < vga::COLOUR_COUNT; ++c) {
    const vga::Rgb8 colour = adapter.shown_color(c);
    const std::uint8_t bytes[4] = {colour.r, colour.g, colour.b, 255};
    std::memcpy(&words[static_cast<std::size_t>(c)], bytes, 4);
  }
  std::array<std::uint8_t, 256 * 8> pairs;
  for (std::size_t pair = 0; pair < 256; ++pair) {
    std::memcpy(&pairs[pair * 8], &words[pair >> 4], 4);
    std::memcpy(&pairs[pair * 8 + 4], &words[pair & 0x0F], 4);
  }
  return pairs;
}

}  // namespace

ChartPicture::ChartPicture()
    : adapter_(std::make_unique<vga::Adapter>()), rgba_(new std::uint8_t[RGBA_BYTES]) {}

bool ChartPicture::draw(const MotorState& motor) {
  Bgi bgi(*adapter_);
  GRAPHICS::Raster raster(*adapter_);
  if (!RESETDISPLAYPARAMETERS(bgi, raster)) return false;
  DISPLAYMOTORGRAPHICS(bgi, raster, motor);
  if (adapter_->mode() != vga::MODE_640X480X16) return false;
  // A plane word, eight pixels, at a time, through the pairs' table, the
  // four look-ups written out: the page's build is made for size and keeps
  // loops, and a new tab runs this first in its least optimised code. The
  // chart's mode is planar, its lines one after the other in the planes.
  const std::array<std::uint8_t, 256 * 8> pairs = rgba_pairs(*adapter_);
  const std::uint8_t* pair_bytes = pairs.data();
  const vga::PlaneWord* words = adapter_->plane_row(0);
  std::uint8_t* out = rgba_.get();
  for (int i = 0; i < vga::BYTES_PER_LINE * vga::SCREEN_HEIGHT; ++i, out += 32) {
    const std::uint32_t four = pixel_pairs(words[i]);
    std::memcpy(out, pair_bytes + std::size_t{four & 0xFF} * 8, 8);
    std::memcpy(out + 8, pair_bytes + std::size_t{(four >> 8) & 0xFF} * 8, 8);
    std::memcpy(out + 16, pair_bytes + std::size_t{(four >> 16) & 0xFF} * 8, 8);
    std::memcpy(out + 24, pair_bytes + std::size_t{four >> 24} * 8, 8);
  }
  return true;
}

namespace {

std::string quantity_json(const ReportQuantity& q) {
  std::string out = "[";
  out += json_string(report_number(q.value));
  out += ',';
  out += json_string(q.unit);
  return out + "]";
}

std::string rows_json(const std::vector<ReportRow>& rows) {
  std::string out = "[";
  for (const ReportRow& row : rows) {
    if (out.size() > 1) out += ",";
    for (const auto& [key, text] :
         {std::pair{"{\"name\":", row.name}, std::pair{",\"what\":", row.what},
          std::pair{",\"source\":", row.source}}) {
      out += key;
      out += json_string(text);
    }
    out += ",\"value\":";
    out += quantity_json(row.value);
    out += ",\"si\":[";
    for (std::size_t i = 0; i < row.si.size(); ++i) {
      if (i) out += ',';
      out += quantity_json(row.si[i]);
    }
    out += "]}";
  }
  return out + "]";
}

}  // namespace

std::string report_json(const MotorState& motor) {
  std::string out = "{\"parameters\":";
  out += rows_json(parameter_rows(motor));
  out += ",\"envelope\":";
  out += rows_json(envelope_rows(motor));
  return out + "}";
}

std::string state_json(const PageState& state, bool drawn, bool with_report) {
  std::string out = "{\"refusals\":{";
  const char* separator = "";
  for (const auto& [key, line] : state.refusals) {
    out += separator;
    out += json_string(key);
    out += ':';
    out += json_string(line);
    separator = ",";
  }
  out += "},\"points\":";
  out += std::to_string(state.points_asked);
  out += ",\"complete\":";
  out += state.complete ? "true" : "false";
  out += ",\"failure\":";
  out += state.failure ? json_string(*state.failure) : "null";
  out += ",\"drawn\":";
  out += drawn ? "true" : "false";
  out += ",\"solved\":";
  out += state.motor ? "true" : "false";
  if (state.motor && with_report) {
    // The report's own braces dropped: its members join the state's.
    out += ',';
    out += std::string_view(report_json(*state.motor)).substr(1);
    return out;
  }
  return out + "}";
}

std::string point_json(const MotorState& motor, int x) {
  const std::optional<double> AMPS = current_under_column(make_chart_context(motor), motor, x);
  if (!AMPS) return "null";
  std::string out = "{\"summary\":";
  out += json_string(operating_point_summary(operating_point(motor, *AMPS)));
  return out + "}";
}

}  // namespace pmdc::web
