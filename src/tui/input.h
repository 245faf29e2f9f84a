#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvex::tui {

/// A character, or one of the named keys below.
using Key = char32_t;

namespace key {
inline constexpr Key TAB = '\t';
inline constexpr Key ENTER = '\r';
inline constexpr Key ESCAPE = 0x1B;
inline constexpr Key BACKSPACE = 0x7F;
// These lie past the last character.
inline constexpr Key UP = 0x110000;
inline constexpr Key DOWN = UP + 1;
inline constexpr Key RIGHT = UP + 2;
inline constexpr Key LEFT = UP + 3;
inline constexpr Key BACK_TAB = UP + 4;
/// A sequence that is none of the above, such as a function key's.
inline constexpr Key OTHER = UP + 5;
}  // namespace key

/// Whether the key is one that can be typed into a text.
bool is_character(Key key);

struct Mouse {
  enum class Action : std::uint8_t { Click, WheelUp, WheelDown, WheelLeft, WheelRight };

  Action action = Action::Click;
  /// From 0.
  int column = 0;
  int row = 0;

  bool operator==(const Mouse&) const = default;
};

/// One character of a text that the terminal has marked as pasted.
struct Pasted {
  char32_t character = 0;

  bool operator==(const Pasted&) const = default;
};

/// A key typed with Control or Alt, which a terminal sends as a control character or after an Esc.
/// Which of the two, and Shift, it cannot always tell.
struct Modified {
  Key key = 0;

  bool operator==(const Modified&) const = default;
};

using Event = std::variant<Key, Mouse, Pasted, Modified>;

/// Turns a terminal's bytes, however they are cut, into events. No part of a sequence is ever
/// read as a character, since a stray letter can be a command.
class InputDecoder {
 public:
  /// An Esc that nothing follows within this time is the Esc key.
  static constexpr std::uint64_t ESCAPE_WAIT_MS = 40;

  /// Takes what was read at that time on a steady clock, which after a time-out is nothing.
  std::vector<Event> feed(std::string_view bytes, std::uint64_t now_ms);
  /// Whether `feed` should be called again within `ESCAPE_WAIT_MS`.
  bool holds_escape() const { return state_ == State::Escape; }

 private:
  enum class State : std::uint8_t { Ground, Escape, Sequence, String, LegacyMouse, ConsoleKey };

  void give_up_unfinished(std::string_view bytes, std::uint64_t now_ms);
  std::optional<Event> take(char byte);
  std::optional<Event> take_plain(char byte);
  std::optional<Event> take_after_escape(char byte);
  std::optional<Event> take_in_sequence(char byte);
  std::optional<Event> take_in_legacy_mouse(char byte);
  void enter(State state);

  State state_ = State::Ground;
  /// The start of a character, or the body of a sequence.
  std::string pending_;
  std::uint64_t last_input_ms_ = 0;
  /// The last event was an Esc key given up on, which may yet prove to have begun a sequence.
  bool escape_timed_out_ = false;
  /// When the open string began: a held key would keep it open if it were timed from the last.
  std::uint64_t string_began_ms_ = 0;
  bool pasting_ = false;
  /// When the paste began, or last brought more than a key would.
  std::uint64_t paste_fed_ms_ = 0;
  /// The character being read came after an Esc, as Alt sends it.
  bool after_alt_ = false;
};

}  // namespace orvex::tui
