/*
 * Feeds hand-made console records to an `EventTranslator` and compares the bytes it appends with
 * the sequences a terminal would send. The records of a case share one translator and one
 * `ConsoleInput`, so half a character or a held button carries over to the next record, but not to
 * the next case.
 */
#include "platform/windows/console_events.h"

#include <gmock/gmock.h>

namespace orvex::platform {
namespace {

INPUT_RECORD key(WORD code, wchar_t unit, DWORD modifiers = 0, BOOL down = TRUE) {
  return {KEY_EVENT, {.KeyEvent = {down, 1, code, 0, {unit}, modifiers}}};
}

// The cell is column 4, row 102. With the origin {0, 100} passed by `translate`, and counting from
// 1, it becomes 5;3 in the expected sequences.
INPUT_RECORD mouse(DWORD buttons, DWORD flags = 0) {
  return {MOUSE_EVENT, {.MouseEvent = {{4, 102}, buttons, 0, flags}}};
}

ConsoleInput translate(const std::vector<INPUT_RECORD>& records) {
  EventTranslator translator;
  ConsoleInput input;
  for (const INPUT_RECORD& record : records) translator.translate(record, {0, 100}, input);
  return input;
}

TEST(ConsoleEvents, RecordsBecomeWhatATerminalSends) {
  constexpr DWORD left = FROM_LEFT_1ST_BUTTON_PRESSED, right = RIGHTMOST_BUTTON_PRESSED;
  // The wheel's distance is in the high 16 bits. The unsigned negation wraps, leaving -120 there
  // when read as signed.
  constexpr DWORD forward = 120U << 16, backward = -120U << 16;
  const std::vector<std::pair<std::vector<INPUT_RECORD>, std::string>> cases = {
      {{key(VK_SHIFT, 0), key('X', L'X', SHIFT_PRESSED), key('X', L'X', 0, FALSE)}, "X"},
      {{key('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), key(0, L'文')}, "@文"},
      {{key(0, 0xD83D), key(0, 0xD83D, 0, FALSE), key(0, 0xDE00)}, "😀"},
      {{key(0, 0xD83D), key('A', L'a')}, "a"},
      {{key(VK_MENU, 0), key(VK_MENU, L'é', 0, FALSE)}, "é"},
      {{key('X', L'x', LEFT_ALT_PRESSED), key('X', L'\x18', LEFT_CTRL_PRESSED)}, "\x1bx\x18"},
      {{key(VK_UP, 0), key(VK_LEFT, 0), key(VK_BACK, 8)}, "\x1b[A\x1b[D\x7f"},
      {{key(VK_TAB, L'\t'), key(VK_TAB, L'\t', SHIFT_PRESSED)}, "\t\x1b[Z"},
      {{mouse(left), mouse(left, MOUSE_MOVED), mouse(left | right), mouse(0)}, "\x1b[<0;5;3M"},
      {{mouse(left), mouse(0), mouse(left, DOUBLE_CLICK)}, "\x1b[<0;5;3M\x1b[<0;5;3M"},
      {{mouse(right), mouse(left, MOUSE_MOVED)}, ""},
      {{mouse(forward, MOUSE_WHEELED), mouse(backward, MOUSE_WHEELED)},
       "\x1b[<64;5;3M\x1b[<65;5;3M"},
      {{mouse(forward, MOUSE_HWHEELED), mouse(backward, MOUSE_HWHEELED)},
       "\x1b[<67;5;3M\x1b[<66;5;3M"},
  };
  for (const auto& [records, bytes] : cases) {
    EXPECT_THAT(translate(records), testing::FieldsAre(bytes, false));
  }
  // Neither record produces bytes, but together they must set the second field.
  EXPECT_THAT(translate({{FOCUS_EVENT}, {WINDOW_BUFFER_SIZE_EVENT}}), testing::FieldsAre("", true));
}

}  // namespace
}  // namespace orvex::platform
