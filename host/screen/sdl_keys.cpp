/*
 * Turns SDL key presses and typed text into DOS key codes. A key press is first looked up as a
 * named key, whose codes come from dos_codes; failing that, Ctrl with a letter is computed
 * directly, and the rest yields nothing. Typed characters take the other path, through
 * dos_codes_for_text, so a key answered on both paths would be entered twice. No state is kept
 * between calls.
 */
#include "host/screen/sdl_keys.h"

#include <optional>

#include "host/console/dos_keys.h"

namespace pmdc::screen {
namespace {

std::optional<NamedKey> named_key(SDL_Keycode sym, bool num_lock) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return NamedKey::enter;
    case SDLK_ESCAPE:
      return NamedKey::escape;
    case SDLK_BACKSPACE:
      return NamedKey::backspace;
    case SDLK_TAB:
      return NamedKey::tab;
    case SDLK_UP:
      return NamedKey::up;
    case SDLK_DOWN:
      return NamedKey::down;
    case SDLK_LEFT:
      return NamedKey::left;
    case SDLK_RIGHT:
      return NamedKey::right;
    case SDLK_HOME:
      return NamedKey::home;
    case SDLK_END:
      return NamedKey::end;
    case SDLK_PAGEUP:
      return NamedKey::page_up;
    case SDLK_PAGEDOWN:
      return NamedKey::page_down;
    case SDLK_INSERT:
      return NamedKey::insert;
    case SDLK_DELETE:
      return NamedKey::del;
    case SDLK_F1:
      return NamedKey::f1;
    case SDLK_F2:
      return NamedKey::f2;
    case SDLK_F3:
      return NamedKey::f3;
    case SDLK_F4:
      return NamedKey::f4;
    case SDLK_F5:
      return NamedKey::f5;
    case SDLK_F6:
      return NamedKey::f6;
    case SDLK_F7:
      return NamedKey::f7;
    case SDLK_F8:
      return NamedKey::f8;
    case SDLK_F9:
      return NamedKey::f9;
    case SDLK_F10:
      return NamedKey::f10;
    case SDLK_F11:
      return NamedKey::f11;
    case SDLK_F12:
      return NamedKey::f12;
    default:
      break;
  }
  // With Num Lock on the keypad types digits, which arrive as text.
  if (num_lock) return std::nullopt;
  // Reached only with Num Lock off, when the keypad acts as cursor keys. Keypad 5 has no entry, so
  // it gives no named key.
  switch (sym) {
    case SDLK_KP_8:
      return NamedKey::up;
    case SDLK_KP_2:
      return NamedKey::down;
    case SDLK_KP_4:
      return NamedKey::left;
    case SDLK_KP_6:
      return NamedKey::right;
    case SDLK_KP_7:
      return NamedKey::home;
    case SDLK_KP_1:
      return NamedKey::end;
    case SDLK_KP_9:
      return NamedKey::page_up;
    case SDLK_KP_3:
      return NamedKey::page_down;
    case SDLK_KP_0:
      return NamedKey::insert;
    case SDLK_KP_PERIOD:
      return NamedKey::del;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<std::uint8_t> dos_codes_for_keydown(SDL_Keycode sym, std::uint16_t mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  if (auto key = named_key(sym, (mod & KMOD_NUM) != 0)) {
    // Shift+Tab arrives as the same key symbol as Tab, so only the modifier tells them apart. For
    // other named keys the modifiers change nothing here.
    if (*key == NamedKey::tab && shift) return dos_codes(NamedKey::back_tab);
    return dos_codes(*key);
  }
  // Ctrl with a letter types no text; on DOS it gives the letter's control code.
  if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    // Counts from 1 at the letter a: Ctrl-C gives 99 - 97 + 1 = 3, and Ctrl-Z gives 26.
    return {static_cast<std::uint8_t>(sym - SDLK_a + 1)};
  }
  return {};
}

std::vector<std::uint8_t> dos_codes_for_text(std::string_view text) {
  // The braces pick the vector's range constructor, so each byte becomes one element and empty
  // text gives an empty vector.
  return {text.begin(), text.end()};
}

}  // namespace pmdc::screen
