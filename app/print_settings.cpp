#include "app/print_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "printout/hardcopy.h"
#include "printout/paper.h"

namespace pmdc {

namespace {

// The latest second whose date still has four digits.
constexpr std::int64_t LAST_SECOND = 253402300799;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A value quoted into a one-line message.
std::string quoted(const std::string& value) {
  std::string out = "\"";
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7F) ? '?' : c;
  }
  return out + "\"";
}

void refuse(std::string& refused, const char* name, const std::string& value, const char* use) {
  if (refused.empty()) {
    refused =
        std::string("pmdc: ") + name + " " + quoted(value) + " is not known; use " + use + ".";
  }
}

std::optional<PrintFormat> parse_format(const std::string& value) {
  const std::string v = lower(value);
  if (v == "escp") return PrintFormat::escp;
  if (v == "pdf") return PrintFormat::pdf;
  if (v == "png") return PrintFormat::png;
  return std::nullopt;
}

std::optional<PrintColour> parse_colour(const std::string& value) {
  const std::string v = lower(value);
  if (v == "color" || v == "colour") return PrintColour::colour;
  if (v == "mono") return PrintColour::mono;
  return std::nullopt;
}

std::optional<PaperSize> parse_paper(const std::string& value) {
  const std::string v = lower(value);
  if (v == "a4") return A4_PAPER;
  if (v == "letter") return LETTER_PAPER;
  return std::nullopt;
}

// Whole seconds, digits only, as the reproducible-builds convention writes them.
std::optional<std::int64_t> parse_epoch(const std::string& value) {
  if (value.empty() || value.size() > 12 ||
      !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  const std::int64_t seconds = std::strtoll(value.c_str(), nullptr, 10);
  if (seconds > LAST_SECOND) return std::nullopt;
  return seconds;
}

PageSettings page_settings(const PrintSettings& settings, const std::string& title) {
  PageSettings page;
  page.format = settings.format;
  page.colour = settings.colour;
  page.paper = settings.paper ? *settings.paper : locale_paper().value_or(A4_PAPER);
  page.title = title;
  // SOURCE_DATE_EPOCH is, by its convention, the date to write instead of now.
  page.creation_date = iso_date(settings.source_date_epoch.value_or(std::time(nullptr)));
  return page;
}

}  // namespace

PrintFormat format_for_destination(const std::string& destination) {
  if (!destination.empty() && destination.front() == '|') return PrintFormat::escp;
  const std::string name = lower(destination);
  if (ends_with(name, ".pdf")) return PrintFormat::pdf;
  if (ends_with(name, ".png")) return PrintFormat::png;
  return PrintFormat::escp;
}

PrintSettings print_settings_from_environment(const std::string& destination,
                                              std::string& refused) {
  PrintSettings settings;
  settings.format = format_for_destination(destination);
  if (const std::string v = environment("PMDC_PRINT_FORMAT"); !v.empty()) {
    if (const auto format = parse_format(v)) {
      settings.format = *format;
    } else {
      refuse(refused, "PMDC_PRINT_FORMAT", v, "escp, pdf or png");
    }
  }
  if (const std::string v = environment("PMDC_PRINT_COLOR"); !v.empty()) {
    if (const auto colour = parse_colour(v)) {
      settings.colour = *colour;
    } else {
      refuse(refused, "PMDC_PRINT_COLOR", v, "color or mono");
    }
  }
  if (const std::string v = environment("PMDC_PAPER"); !v.empty()) {
    settings.paper = parse_paper(v);
    if (!settings.paper) refuse(refused, "PMDC_PAPER", v, "a4 or letter");
  }
  // Only a PDF carries a date; a malformed one does not stop other printouts.
  if (const std::string v = environment("SOURCE_DATE_EPOCH"); !v.empty()) {
    settings.source_date_epoch = parse_epoch(v);
    if (!settings.source_date_epoch && settings.format == PrintFormat::pdf) {
      refuse(refused, "SOURCE_DATE_EPOCH", v, "whole seconds since 1970");
    }
  }
  return settings;
}

std::string iso_date(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void print_chart(Machine& machine, const PrintSettings& settings, const std::string& title) {
  if (settings.format == PrintFormat::escp) {
    PRINTHARDCOPY(machine.bgi, machine.printer);
  } else {
    print_page(machine.bgi, machine.printer, page_settings(settings, title));
  }
}

}  // namespace pmdc
