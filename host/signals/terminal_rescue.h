// What an abrupt way out must put back on the terminal: the modes before raw
// mode, and the normal screen when the chart preview holds the alternate
// one. The console and the preview note what they changed; a signal
// handler, the exit of the process (a library that calls exit) or a stop
// by Ctrl-Z restores it, and a continue after the stop sets it up again.
// Everything here is async-signal-safe.
#pragma once

#include <termios.h>

namespace pmdc::terminal_rescue {

// fd's modes are now `current`; `normal` is what to put back.
void modes_changed(int fd, const termios& normal, const termios& current);
void modes_restored();

// fd now shows the alternate screen with the cursor hidden (or not any more).
void screen_entered(int fd);
void screen_left();

// The sequences that switch to the chart's screen and back: the preview
// sends the same ones.
const char* enter_sequence();
const char* leave_sequence();

// Output held back to go out in fewer writes (the console's text): whoever
// writes to another descriptor sends it first, and so do an exit and a
// signal that ends the process, so that the bytes keep their order. The
// writer is called with owner and must be async-signal-safe; a stop
// (Ctrl-Z) leaves the text held, to go out after the continue.
using HeldOutputWriter = void (*)(void* owner);
void output_held_by(HeldOutputWriter writer, void* owner);
void output_not_held_by(void* owner);
void send_held_output();

// Puts the normal modes and screen back, leaving the notes as they are.
void restore();
// Sets up again what restore() put back (after a stop and continue).
void reapply();

}  // namespace pmdc::terminal_rescue
