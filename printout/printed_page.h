// The screen on a page of paper, as a PDF or a PNG for today's printers:
// in colour on white paper, or as the dots of the bit-image dump.
#pragma once

#include <string>

#include "host/printer/printer.h"
#include "pc/bgi/bgi.h"
#include "printout/page.h"

namespace pmdc {

enum class PrintFormat { escp, pdf, png };
enum class PrintColour { colour, mono };

struct PageSettings {
  PrintFormat format = PrintFormat::pdf;
  PrintColour colour = PrintColour::colour;
  PaperSize paper = A4_PAPER;
  std::string title;
  std::string creation_date;  // "YYYY-MM-DDThh:mm:ssZ"
};

// Every side keeps this much paper clear; most printers reach no closer.
inline constexpr double MARGIN_MM = 15.0;
// The resolution of the page as a PNG.
inline constexpr double PNG_DOTS_PER_INCH = 300.0;

// The screen as large as fits within the margins, its shape kept, centred.
Placement place_on(PaperSize paper);

// The screen, one pixel per pixel, in the colours it prints in: on_paper's
// in colour; in mono black exactly where the dump prints a dot.
PageImage screen_on_paper(Bgi& bgi, PrintColour colour);

// Renders the page and writes it as one document; a page that cannot be
// made is the printer's failure.
void print_page(Bgi& bgi, Printer& LST, const PageSettings& settings);

}  // namespace pmdc
