/*
 * Feeds the byte sequences terminals send for keys through a scripted console and checks the DOS
 * key codes that come out. An extended key arrives as two codes, a 0 and then its own number,
 * while plain characters arrive as one. The decoder is also called directly, to pin down when it
 * waits for more bytes and how many it uses up. The last test mixes line and key reads on one
 * console, which must share a single position in the input.
 */
#include "host/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_console.h"

namespace pmdc {
namespace {

using Codes = std::vector<std::uint8_t>;

// Every key of a script, read until the script ends.
Codes keys_of(const std::string& script) {
  // The loop stops at the first read that is not a key, which for a script is its end.
  ScriptedConsole console(script);
  Codes codes;
  for (KeyRead key = console.read_key(-1); key.kind == KeyRead::Kind::key;
       key = console.read_key(-1)) {
    codes.push_back(key.code);
  }
  return codes;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  Codes codes;
};

TEST(KeyDecoder, terminal_sequences_give_dos_codes) {
  // Modifiers are dropped, so ctrl_down equals down. The nul_byte row builds its string by length,
  // because a literal "\0" would convert to an empty one.
  const KeyCase cases[] = {
      {"up", "\x1b[A", {0, 72}},
      {"down", "\x1b[B", {0, 80}},
      {"right", "\x1b[C", {0, 77}},
      {"left", "\x1b[D", {0, 75}},
      {"home_csi", "\x1b[H", {0, 71}},
      {"end_csi", "\x1b[F", {0, 79}},
      {"home_tilde", "\x1b[1~", {0, 71}},
      {"end_tilde", "\x1b[4~", {0, 79}},
      {"insert", "\x1b[2~", {0, 82}},
      {"delete", "\x1b[3~", {0, 83}},
      {"page_up", "\x1b[5~", {0, 73}},
      {"page_down", "\x1b[6~", {0, 81}},
      {"down_application_mode", "\x1bOB", {0, 80}},
      {"ctrl_down", "\x1b[1;5B", {0, 80}},
      {"shift_delete", "\x1b[3;2~", {0, 83}},
      {"f1_ss3", "\x1bOP", {0, 59}},
      {"f4_ss3", "\x1bOS", {0, 62}},
      {"f1_linux_console", "\x1b[[A", {0, 59}},
      {"f5", "\x1b[15~", {0, 63}},
      {"f6", "\x1b[17~", {0, 64}},
      {"f10", "\x1b[21~", {0, 68}},
      {"f11", "\x1b[23~", {0, 133}},
      {"f12", "\x1b[24~", {0, 134}},
      {"back_tab", "\x1b[Z", {0, 15}},
      {"unknown_sequence_is_one_escape", "\x1b[99~", {27}},
      {"lone_escape", "\x1b", {27}},
      {"escape_then_letter", "\x1bp", {27, 'p'}},
      {"cut_off_sequence", "\x1b[", {27, '['}},
      {"backspace", "\x7f", {8}},
      {"plain_keys", "pS\r\n", {'p', 'S', 13, 10}},
      {"nul_byte", std::string(1, '\0'), {0}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(keys_of(c.bytes), c.codes) << c.name;
  }
}

TEST(KeyDecoder, asks_for_more_while_a_sequence_may_continue) {
  // These bytes could still grow into "\x1b[1~" or "\x1b[15~". Once nothing more can follow, only
  // the escape is used up, and the "[" and "1" are left to be read as keys of their own.
  const std::uint8_t partial[] = {27, '[', '1'};
  EXPECT_EQ(decode_key(partial, true).status, DecodedKey::Status::need_more);
  const DecodedKey cut = decode_key(partial, false);
  EXPECT_EQ(cut.status, DecodedKey::Status::complete);
  EXPECT_EQ(cut.codes, Codes{27});
  EXPECT_EQ(cut.consumed, 1u);
}

TEST(KeyDecoder, sequence_after_a_key_is_decoded_on_its_own) {
  EXPECT_EQ(keys_of("x\x1b[3~y"), (Codes{'x', 0, 83, 'y'}));
}

TEST(ScriptedConsole, lines_and_keys_share_one_input) {
  ScriptedConsole console("12\r\n5\n\x1b[Bq");
  EXPECT_EQ(console.read_line(), "12");
  EXPECT_EQ(console.read_line(), "5");
  // The cursor key takes two reads, 0 and then 80, before the "q" behind it is reached.
  EXPECT_EQ(console.read_key(-1).code, 0);
  EXPECT_EQ(console.read_key(-1).code, 80);
  EXPECT_EQ(console.read_key(-1).code, 'q');
  EXPECT_EQ(console.read_key(-1).kind, KeyRead::Kind::end);
  EXPECT_EQ(console.read_line(), std::nullopt);
}

}  // namespace
}  // namespace pmdc
