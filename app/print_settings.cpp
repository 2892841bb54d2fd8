/*
 * Settles how a printout is made, from the destination's name and the environment.
 * print_settings_from_environment starts with the format the name suggests, lets the variables
 * override it, and stops at the first value it cannot accept. page_settings later turns the result
 * into the page description, filling in the paper and the date that were left open. An empty
 * variable counts as one that is not set.
 */
#include "app/print_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "common/environment.h"
#include "common/shown_text.h"
#include "printout/paper.h"

namespace pmdc {

namespace {

// The latest second whose date still has four digits.
constexpr std::int64_t LAST_SECOND = 253402300799;

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Builds the same sentence for each variable; use lists the accepted values as the reader should
// type them.
Failure refusal(const char* name, const std::string& value, const char* use) {
  return Failure{std::string("pmdc: ") + name + " " + quoted(value) + " is not known; use " + use +
                 "."};
}

// Letter case is ignored, and nullopt leaves it to the caller to name the variable in the error.
std::optional<PrintFormat> parse_format(const std::string& value) {
  const std::string v = lower_case(value);
  if (v == "escp") return PrintFormat::escp;
  if (v == "pdf") return PrintFormat::pdf;
  if (v == "png") return PrintFormat::png;
  return std::nullopt;
}

std::optional<PrintColour> parse_colour(const std::string& value) {
  const std::string v = lower_case(value);
  if (v == "color" || v == "colour") return PrintColour::colour;
  if (v == "mono") return PrintColour::mono;
  return std::nullopt;
}

std::optional<PaperSize> parse_paper(const std::string& value) {
  const std::string v = lower_case(value);
  if (v == "a4") return A4_PAPER;
  if (v == "letter") return LETTER_PAPER;
  return std::nullopt;
}

// Whole seconds, digits only, as the reproducible-builds convention writes them.
std::optional<std::int64_t> parse_epoch(const std::string& value) {
  // Twelve digits are as many as LAST_SECOND has, and they keep strtoll far from overflow. A sign,
  // a space or a decimal point fails the digit test. The unsigned char matters because isdigit is
  // undefined for negative values.
  if (value.empty() || value.size() > 12 ||
      !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  const std::int64_t seconds = std::strtoll(value.c_str(), nullptr, 10);
  if (seconds > LAST_SECOND) return std::nullopt;
  return seconds;
}

}  // namespace

PageSettings page_settings(const PrintSettings& settings, const std::string& title) {
  PageSettings page;
  page.format = settings.format;
  // The bit image returns with the other fields at their defaults: colour, paper, title and date
  // are filled in only for PDF and PNG.
  if (settings.format == PrintFormat::escp) return page;
  page.colour = settings.colour;
  page.paper = settings.paper ? *settings.paper : locale_paper().value_or(A4_PAPER);
  page.title = title;
  // SOURCE_DATE_EPOCH is, by its convention, the date to write instead of now.
  page.creation_date = iso_date(settings.source_date_epoch.value_or(std::time(nullptr)));
  return page;
}

PrintFormat format_for_destination(const std::string& destination) {
  // A destination starting with "|" gets the bit image whatever its ending, so "|cat > x.pdf" is
  // not taken for a PDF.
  if (!destination.empty() && destination.front() == '|') return PrintFormat::escp;
  // Lowering the case first makes "Plot.PDF" a PDF as well.
  const std::string name = lower_case(destination);
  if (ends_with(name, ".pdf")) return PrintFormat::pdf;
  if (ends_with(name, ".png")) return PrintFormat::png;
  return PrintFormat::escp;
}

Result<PrintSettings> print_settings_from_environment(const std::string& destination) {
  PrintSettings settings;
  settings.format = format_for_destination(destination);
  if (const std::string v = environment("PMDC_PRINT_FORMAT"); !v.empty()) {
    const auto format = parse_format(v);
    if (!format) return refusal("PMDC_PRINT_FORMAT", v, "escp, pdf or png");
    settings.format = *format;
  }
  if (const std::string v = environment("PMDC_PRINT_COLOR"); !v.empty()) {
    const auto colour = parse_colour(v);
    if (!colour) return refusal("PMDC_PRINT_COLOR", v, "color or mono");
    settings.colour = *colour;
  }
  if (const std::string v = environment("PMDC_PAPER"); !v.empty()) {
    settings.paper = parse_paper(v);
    if (!settings.paper) return refusal("PMDC_PAPER", v, "a4 or letter");
  }
  // Only a PDF carries a date; a malformed one does not stop other printouts.
  if (const std::string v = environment("SOURCE_DATE_EPOCH"); !v.empty()) {
    settings.source_date_epoch = parse_epoch(v);
    // This needs the final format, so it comes after PMDC_PRINT_FORMAT has been read. For the
    // other formats a malformed date stays unset, and page_settings falls back on the current
    // time.
    if (!settings.source_date_epoch && settings.format == PrintFormat::pdf) {
      return refusal("SOURCE_DATE_EPOCH", v, "whole seconds since 1970");
    }
  }
  return settings;
}

std::string iso_date(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  // A date with a four-digit year takes 20 characters and the closing null, well inside the
  // buffer. 0 seconds gives "1970-01-01T00:00:00Z".
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace pmdc
