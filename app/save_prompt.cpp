// The name is typed on the chart where a window or the terminal preview
// shows it, and read as a console line otherwise.
#include "app/save_prompt.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "app/key_wait.h"
#include "app/motor_save.h"
#include "app/stop.h"
#include "chart/black_behind_text.h"

namespace pmdc {

namespace {

constexpr std::string_view DEFAULT_FILENAME = "Quenvali.Dat";
constexpr std::string_view PROMPT = "Input data file name [Quenvali.Dat] : ";

// Where the name is typed: directly after the prompt, on its text row.
constexpr int NAME_COLUMN = 54;  // console columns, from 1
constexpr int NAME_ROW = 1;
constexpr std::int16_t NAME_X = 424;  // (NAME_COLUMN - 1) * 8
constexpr std::int16_t NAME_Y = 5;
constexpr int CELL = 8;

constexpr std::uint8_t KEY_BACKSPACE = 8;
constexpr std::uint8_t KEY_LINE_FEED = 10;
constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_ESCAPE = 27;
constexpr std::uint8_t NAME_COLOR = 15;

// The cell of the i-th typed character, made black again. The raster's bit
// pattern may be a dotted one left by the chart: a solid block is needed
// here, and the chart's pattern is put back afterwards.
void erase_cell(GRAPHICS::Raster& raster, std::size_t i) {
  // Cells past the right edge were never drawn; blanking them would wrap
  // around onto the rows below.
  if (NAME_X + CELL * i + (CELL - 1) > GRAPHICS::MAXHORZ) return;
  const GRAPHICS::BitPatternKept kept(raster);
  raster.SETBITPATTERN(0xFFFF);
  BLACKBEHINDTEXT(raster, static_cast<std::uint16_t>(NAME_X + CELL * i),
                  static_cast<std::uint16_t>(NAME_Y), CELL - 1, CELL - 1);
}

// Takes back the last typed character; one typed as several UTF-8 bytes is
// taken back whole.
void take_back_character(GRAPHICS::Raster& raster, std::string& name) {
  while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
    name.pop_back();
    erase_cell(raster, name.size());
  }
  if (!name.empty()) {
    name.pop_back();
    erase_cell(raster, name.size());
  }
}

// A window shows no console, so the name is typed into the chart itself
// and edited there. Enter, a line feed (a piped name) or the end of the
// console's input right after it gave part of the name ends it, as a line
// would end; nullopt when the window closes or input ends before any of it.
std::optional<std::string> read_name_on_chart(Machine& machine, GRAPHICS::Raster& raster) {
  // The chart stays on the terminal's screen while the name is typed.
  KeyWait wait(machine, true);
  std::string name;
  wait.end_at_input_end = [&] { return !name.empty() && wait.last_key_from_console(); };
  for (;;) {
    // Also in words, where the chart's own print is too small to read.
    machine.display.set_text_line(std::string(PROMPT) + name);
    const std::optional<DosKey> key = wait.next_key();
    if (!key) {
      if (wait.input_ended() && !name.empty()) return name;
      return std::nullopt;
    }
    // An extended key names a key, not a character.
    if (key->extended) continue;
    // CR LF: the CR ends the name; the LF left behind is read by nothing.
    if (key->code == KEY_ENTER || key->code == KEY_LINE_FEED) return name;
    if (key->code == KEY_BACKSPACE) {
      take_back_character(raster, name);
    } else if (key->code == KEY_ESCAPE) {
      // As at a console line: Escape throws away what was typed so far.
      while (!name.empty()) take_back_character(raster, name);
    } else if (key->code >= 32 && key->code != 127) {
      const char c = static_cast<char>(key->code);
      // Past the right edge the name is still typed, just not shown.
      if (NAME_X + CELL * name.size() <= GRAPHICS::MAXHORZ) {
        machine.bgi.SetColor(NAME_COLOR);
        machine.bgi.OutTextXY(static_cast<std::int16_t>(NAME_X + CELL * name.size()), NAME_Y,
                              std::string_view(&c, 1));
      }
      name += c;
    }
  }
}

std::optional<std::string> read_name(Machine& machine, GRAPHICS::Raster& raster) {
  if (machine.display.takes_text()) return read_name_on_chart(machine, raster);
  machine.console.goto_xy(NAME_COLUMN, NAME_ROW);
  std::optional<std::string> line = machine.console.read_line();
  // A carriage return ends the name as a line feed does. The name is never
  // cut: a name too long for the host is refused by it, with its reason.
  if (line) line->erase(std::min(line->find('\r'), line->size()));
  return line;
}

}  // namespace

void SAVEMOTORDATA(Machine& machine, GRAPHICS::Raster& raster, const MotorState& motor,
                   MotorFile& file) {
  machine.bgi.SetColor(15);
  machine.console.text_color(15, 0);
  BLACKBEHINDTEXT(raster, 0, 0, 640, 20);
  machine.bgi.OutTextXY(120, 5, PROMPT);

  const std::optional<std::string> typed = read_name(machine, raster);
  if (!typed)
    stop_with(machine.console, "Input ended before a file name was given; nothing was saved.");
  file.FILENAME = typed->empty() ? std::string(DEFAULT_FILENAME) : *typed;

  if (const Status saved = write_motor_data(motor, file.FILENAME, file.NAME); !saved) {
    stop_with(machine.console, saved.error());
  }
}

}  // namespace pmdc
