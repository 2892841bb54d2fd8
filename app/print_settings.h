// How P prints: PMDC_PRINT_FORMAT, PMDC_PRINT_COLOR, PMDC_PAPER and
// SOURCE_DATE_EPOCH, read once at start, and the printout they ask for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "printout/page.h"
#include "printout/printed_page.h"

namespace pmdc {

struct PrintSettings {
  PrintFormat format = PrintFormat::escp;
  PrintColour colour = PrintColour::colour;
  std::optional<PaperSize> paper;                 // unset: the locale's, else A4
  std::optional<std::int64_t> source_date_epoch;  // the document's date, for reproducible output
};

// The settings for the destination; an unknown value fails with its line
// for standard error (the first one only).
Result<PrintSettings> print_settings_from_environment(const std::string& destination);

// The format a destination takes when PMDC_PRINT_FORMAT is not set: a
// file named *.pdf or *.png takes that, everything else the bit image.
PrintFormat format_for_destination(const std::string& destination);

// "YYYY-MM-DDThh:mm:ssZ" of a time in seconds since 1970, UTC.
std::string iso_date(std::int64_t seconds);

// What the P key prints: the bit-image dump, or the page as a PDF or PNG
// on the paper asked for. title names the document (the data file).
PageSettings page_settings(const PrintSettings& settings, const std::string& title);

}  // namespace pmdc
