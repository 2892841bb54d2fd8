// The window's keyboard as DOS codes.
#include <gtest/gtest.h>

#include <vector>

#include "host/screen/sdl_keys.h"

namespace {

using Codes = std::vector<std::uint8_t>;

TEST(WindowKeys, key_presses_give_the_dos_control_and_extended_codes) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    std::uint16_t mod;
    // Bytes in the order a DOS program reads them: one byte for a control code, a zero and then a
    // second byte for an extended key, and an empty list when the key press itself gives nothing.
    Codes codes;
  };
  // Modifiers separate rows that share a key: tab is 9 alone but 0, 15 with shift, and keypad 2 is
  // 0, 80 until num lock leaves it to the text path. A lock must not hide a control code: ctrl
  // with s gives 19, the letter's place in the alphabet, with caps lock on too.
  const Case cases[] = {
      {"enter", SDLK_RETURN, KMOD_NONE, {13}},
      {"keypad enter", SDLK_KP_ENTER, KMOD_NUM, {13}},
      {"escape", SDLK_ESCAPE, KMOD_NONE, {27}},
      {"backspace", SDLK_BACKSPACE, KMOD_NONE, {8}},
      {"tab", SDLK_TAB, KMOD_NONE, {9}},
      {"shift tab", SDLK_TAB, KMOD_LSHIFT, {0, 15}},
      {"up", SDLK_UP, KMOD_NONE, {0, 72}},
      {"down (acts as P)", SDLK_DOWN, KMOD_NONE, {0, 80}},
      {"left", SDLK_LEFT, KMOD_NONE, {0, 75}},
      {"right", SDLK_RIGHT, KMOD_NONE, {0, 77}},
      {"home", SDLK_HOME, KMOD_NONE, {0, 71}},
      {"end", SDLK_END, KMOD_NONE, {0, 79}},
      {"page up", SDLK_PAGEUP, KMOD_NONE, {0, 73}},
      {"page down", SDLK_PAGEDOWN, KMOD_NONE, {0, 81}},
      {"insert", SDLK_INSERT, KMOD_NONE, {0, 82}},
      {"delete (acts as S)", SDLK_DELETE, KMOD_NONE, {0, 83}},
      {"shifted delete is still delete", SDLK_DELETE, KMOD_RSHIFT, {0, 83}},
      {"F1", SDLK_F1, KMOD_NONE, {0, 59}},
      {"F5", SDLK_F5, KMOD_NONE, {0, 63}},
      {"F10", SDLK_F10, KMOD_NONE, {0, 68}},
      {"F11", SDLK_F11, KMOD_NONE, {0, 133}},
      {"F12", SDLK_F12, KMOD_NONE, {0, 134}},
      {"keypad 2 without num lock is down", SDLK_KP_2, KMOD_NONE, {0, 80}},
      {"keypad point without num lock is delete", SDLK_KP_PERIOD, KMOD_NONE, {0, 83}},
      {"keypad 2 with num lock types a digit", SDLK_KP_2, KMOD_NUM, {}},
      {"ctrl p", SDLK_p, KMOD_LCTRL, {16}},
      {"ctrl s with caps lock", SDLK_s, KMOD_RCTRL | KMOD_CAPS, {19}},
      {"a letter comes as text", SDLK_p, KMOD_NONE, {}},
      {"a shifted letter comes as text", SDLK_s, KMOD_LSHIFT, {}},
      {"space comes as text", SDLK_SPACE, KMOD_NONE, {}},
      {"shift alone is no key", SDLK_LSHIFT, KMOD_LSHIFT, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pmdc::screen::dos_codes_for_keydown(c.sym, c.mod), c.codes) << c.name;
}

// Complements the empty rows above: an unmodified p gives no codes as a key press and one byte as
// text, so a single press is not counted twice.
TEST(WindowKeys, text_passes_as_typed_bytes) {
  EXPECT_EQ(pmdc::screen::dos_codes_for_text("p"), Codes{'p'});
  EXPECT_EQ(pmdc::screen::dos_codes_for_text("S"), Codes{'S'});
  // One character in UTF-8 stays two bytes. The outer parentheses keep the macro from splitting
  // its arguments at the comma inside the braces.
  EXPECT_EQ(pmdc::screen::dos_codes_for_text("\xC3\xA9"), (Codes{0xC3, 0xA9}));
  EXPECT_TRUE(pmdc::screen::dos_codes_for_text("").empty());
}

}  // namespace
