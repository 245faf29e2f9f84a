#pragma once

#include "platform/console.h"
#include "platform/windows/win32.h"

namespace orvex::platform {

/// Turns the console's event records into what a VT terminal would have sent.
class EventTranslator {
 public:
  /// `window` is the corner of the visible part of the screen buffer, in which clicks are given.
  void translate(const INPUT_RECORD& record, COORD window, ConsoleInput& input);

 private:
  std::string key_bytes(const KEY_EVENT_RECORD& key);
  std::string mouse_bytes(const MOUSE_EVENT_RECORD& mouse, COORD window);

  /// The first half of a character that arrives in two records.
  std::wstring high_surrogate_;
  bool left_button_held_ = false;
};

}  // namespace orvex::platform
