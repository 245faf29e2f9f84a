#include "platform/windows/console_events.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace orvex::platform {
namespace {

struct NamedKey {
  WORD code;
  std::string_view bytes;
};

constexpr auto NAMED_KEYS = std::to_array<NamedKey>({
    {VK_UP, "\x1b[A"},     {VK_DOWN, "\x1b[B"},  {VK_RIGHT, "\x1b[C"},   {VK_LEFT, "\x1b[D"},
    {VK_HOME, "\x1b[H"},   {VK_END, "\x1b[F"},   {VK_INSERT, "\x1b[2~"}, {VK_DELETE, "\x1b[3~"},
    {VK_PRIOR, "\x1b[5~"}, {VK_NEXT, "\x1b[6~"}, {VK_F1, "\x1b[11~"},    {VK_F2, "\x1b[12~"},
    {VK_F3, "\x1b[13~"},   {VK_F4, "\x1b[14~"},  {VK_F5, "\x1b[15~"},    {VK_F6, "\x1b[17~"},
    {VK_F7, "\x1b[18~"},   {VK_F8, "\x1b[19~"},  {VK_F9, "\x1b[20~"},    {VK_F10, "\x1b[21~"},
    {VK_F11, "\x1b[23~"},  {VK_F12, "\x1b[24~"}, {VK_BACK, "\x7f"},
});

// Button numbers of an SGR mouse report.
constexpr int LEFT_BUTTON = 0, WHEEL_UP = 64, WHEEL_DOWN = 65, WHEEL_LEFT = 66, WHEEL_RIGHT = 67;

}  // namespace

void EventTranslator::translate(const INPUT_RECORD& record, COORD window, ConsoleInput& input) {
  switch (record.EventType) {
    case KEY_EVENT: input.bytes += key_bytes(record.Event.KeyEvent); break;
    case MOUSE_EVENT: input.bytes += mouse_bytes(record.Event.MouseEvent, window); break;
    case WINDOW_BUFFER_SIZE_EVENT: input.screen_lost = true; break;
    default: break;
  }
}

std::string EventTranslator::key_bytes(const KEY_EVENT_RECORD& key) {
  const WORD code = key.wVirtualKeyCode;
  const wchar_t unit = key.uChar.UnicodeChar;
  // A character typed by its number, or pasted, comes with the release of Alt.
  if (!key.bKeyDown && code != VK_MENU) return {};
  if (code == VK_TAB && (key.dwControlKeyState & SHIFT_PRESSED) != 0) return "\x1b[Z";
  const auto* named = std::ranges::find(NAMED_KEYS, code, &NamedKey::code);
  if (named != NAMED_KEYS.end()) return std::string(named->bytes);
  if (unit == 0) return {};
  if (IS_HIGH_SURROGATE(unit)) {
    high_surrogate_ = unit;
    return {};
  }
  const std::wstring first_half = std::exchange(high_surrogate_, {});
  // Alt goes before the character as a terminal sends it, but AltGr, which is Control and Alt
  // together, types a character of its own.
  const DWORD held = key.dwControlKeyState;
  const bool alt = key.bKeyDown && (held & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
                   (held & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
  return (alt ? "\x1b" : "") + narrow((IS_LOW_SURROGATE(unit) ? first_half : L"") + unit);
}

std::string EventTranslator::mouse_bytes(const MOUSE_EVENT_RECORD& mouse, COORD window) {
  const auto report = [&](int button) {
    return fmt::format("\x1b[<{};{};{}M", button, mouse.dwMousePosition.X - window.X + 1,
                       mouse.dwMousePosition.Y - window.Y + 1);
  };
  const bool forward = static_cast<SHORT>(HIWORD(mouse.dwButtonState)) > 0;
  if ((mouse.dwEventFlags & MOUSE_WHEELED) != 0) return report(forward ? WHEEL_UP : WHEEL_DOWN);
  if ((mouse.dwEventFlags & MOUSE_HWHEELED) != 0) return report(forward ? WHEEL_RIGHT : WHEEL_LEFT);

  // A record tells which buttons are held, not which one changed.
  const bool held = (mouse.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED) != 0;
  const bool was_held = std::exchange(left_button_held_, held);
  const bool pressed = held && !was_held && (mouse.dwEventFlags & MOUSE_MOVED) == 0;
  return pressed ? report(LEFT_BUTTON) : "";
}

}  // namespace orvex::platform
