#include "tui/input.h"

#include <utility>

#include "base/hygiene.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/utf8.h"

namespace orvex::tui {
namespace {

constexpr char ESC = 0x1B;
constexpr char BELL = 0x07;
/// Alt with some keys looks like the start of a sequence. Such a start is dropped after this
/// long, or it would swallow the keys that follow.
constexpr std::uint64_t SEQUENCE_WAIT_MS = 2000;
/// A paste whose end is lost gives way to the first key that is typed after this long.
constexpr std::uint64_t PASTE_WAIT_MS = 1000;
constexpr std::size_t MAX_KEY_BYTES = 4;
constexpr std::size_t MAX_BODY_BYTES = 32;

std::optional<Event> mouse_event(int code, int column, int row) {
  constexpr int modifier_bits = 4 | 8 | 16;
  constexpr int first_wheel = 64;
  const int button = code & ~modifier_bits;
  if (column < 1 || row < 1) return std::nullopt;
  if (button == 0) return Mouse{Mouse::Action::Click, column - 1, row - 1};
  if (button < first_wheel || button > first_wheel + 3) return std::nullopt;
  return Mouse{static_cast<Mouse::Action>(1 + button - first_wheel), column - 1, row - 1};
}

/// The numbers of "ESC [ < button ; column ; row M".
std::optional<Event> parse_mouse_press(std::string_view numbers) {
  const std::vector<std::string_view> fields = split(numbers, ';');
  if (fields.size() != 3) return std::nullopt;
  const auto number = [&](std::size_t i) { return parse_integer<int>(fields[i]).value_or(-1); };
  return mouse_event(number(0), number(1), number(2));
}

std::optional<Event> sequence_event(std::string_view body, char last) {
  if (body.starts_with('<')) return last == 'M' ? parse_mouse_press(body.substr(1)) : std::nullopt;
  // Any other mark makes it one of the terminal's reports.
  if (body.find_first_not_of("0123456789;") != std::string_view::npos) return std::nullopt;
  if (last >= 'A' && last <= 'D') return static_cast<Key>(key::UP + (last - 'A'));
  if (last == 'Z') return key::BACK_TAB;
  const bool is_focus_report = body.empty() && (last == 'I' || last == 'O');
  return is_focus_report ? std::nullopt : std::optional<Event>(key::OTHER);
}

/// Control with a letter sends its place in the alphabet, and with Space a 0.
std::optional<Event> plain_key(char32_t code) {
  if (code == key::TAB || code == key::ENTER || code == key::BACKSPACE) return code;
  if (code == '\b') return key::BACKSPACE;
  if (code == 0) return Modified{U' '};
  if (code <= 26) return Modified{static_cast<Key>('a' + code - 1)};
  if (!is_character(code)) return std::nullopt;
  return code;
}

Event with_alt(const Event& event) {
  if (const auto* key = std::get_if<Key>(&event)) return Modified{*key};
  return event;
}

}  // namespace

bool is_character(Key key) { return key < key::UP && !disturbs_terminal(key); }

std::vector<Event> InputDecoder::feed(std::string_view bytes, std::uint64_t now_ms) {
  const std::uint64_t silence_ms = saturating_sub(now_ms, last_input_ms_);
  if (bytes.empty()) {
    if (silence_ms < (holds_escape() ? ESCAPE_WAIT_MS : SEQUENCE_WAIT_MS)) return {};
    escape_timed_out_ = holds_escape();
    enter(State::Ground);
    if (!escape_timed_out_ || pasting_) return {};
    return {key::ESCAPE};
  }
  give_up_unfinished(bytes, now_ms);

  last_input_ms_ = now_ms;
  const bool in_string = state_ == State::String;
  if (std::exchange(escape_timed_out_, false) && (bytes[0] == '[' || bytes[0] == 'O')) {
    enter(State::Escape);
  }
  std::vector<Event> events;
  for (const char byte : bytes) {
    const auto event = take(byte);
    if (event && (!pasting_ || std::holds_alternative<Pasted>(*event))) events.push_back(*event);
  }
  if (!in_string && state_ == State::String) string_began_ms_ = now_ms;
  return events;
}

/// A string and a paste take any bytes, so without this they would swallow keys without end. A
/// terminal sends its string at once, so one that is still open when a key comes is Alt with a key;
/// it is timed from its start, as keys that come fast would otherwise keep it open.
void InputDecoder::give_up_unfinished(std::string_view bytes, std::uint64_t now_ms) {
  const bool is_key = bytes.size() <= MAX_KEY_BYTES;
  if (state_ == State::String && is_key && now_ms >= string_began_ms_ + ESCAPE_WAIT_MS) {
    enter(State::Ground);
  }
  if (!pasting_ || !is_key) paste_fed_ms_ = now_ms;
  if (now_ms >= paste_fed_ms_ + PASTE_WAIT_MS) pasting_ = false;
}

std::optional<Event> InputDecoder::take(char byte) {
  // Inside a string an Esc begins the terminator, "ESC \".
  if (byte == ESC) {
    const bool after_escape = holds_escape();
    enter(State::Escape);
    return after_escape ? std::optional<Event>(key::ESCAPE) : std::nullopt;
  }
  switch (state_) {
    case State::Ground: return take_plain(byte);
    case State::Escape: return take_after_escape(byte);
    case State::Sequence: return take_in_sequence(byte);
    case State::LegacyMouse: return take_in_legacy_mouse(byte);
    case State::ConsoleKey: enter(State::Ground); return key::OTHER;
    case State::String:
      if (byte == BELL) enter(State::Ground);
  }
  return std::nullopt;
}

std::optional<Event> InputDecoder::take_plain(char byte) {
  pending_ += byte;
  DecodedChar next = decode_char(pending_);
  if (!next.valid && next.size < pending_.size()) {
    // The byte does not continue what came before it, so it starts anew.
    pending_ = byte;
    next = decode_char(pending_);
  }
  if (!next.valid) return std::nullopt;
  pending_.clear();
  const bool after_alt = std::exchange(after_alt_, false);
  if (pasting_) {
    return is_character(next.code) ? std::optional<Event>(Pasted{next.code}) : std::nullopt;
  }
  const std::optional<Event> event = plain_key(next.code);
  return event && after_alt ? with_alt(*event) : event;
}

std::optional<Event> InputDecoder::take_after_escape(char byte) {
  if (byte == '[' || byte == 'O') {
    enter(State::Sequence);
  } else if (contains("]PX^_", {&byte, 1})) {
    enter(State::String);
  } else {
    enter(State::Ground);
    if (byte == '\\') return std::nullopt;
    after_alt_ = true;
    return take_plain(byte);
  }
  return std::nullopt;
}

std::optional<Event> InputDecoder::take_in_sequence(char byte) {
  if (byte < '@' || byte > '~') {
    // No sequence that we know is this long; the mark keeps it from passing for one.
    if (pending_.size() == MAX_BODY_BYTES) pending_ = "?";
    pending_ += byte;
    return std::nullopt;
  }
  if (pending_.empty() && (byte == 'M' || byte == '[')) {
    enter(byte == 'M' ? State::LegacyMouse : State::ConsoleKey);
    return std::nullopt;
  }
  const bool marks_paste = byte == '~' && (pending_ == "200" || pending_ == "201");
  if (marks_paste) pasting_ = pending_ == "200";
  const auto event = marks_paste ? std::nullopt : sequence_event(pending_, byte);
  enter(State::Ground);
  return event;
}

/// Terminals without the newer form send button, column and row as a byte each, 32 too high.
std::optional<Event> InputDecoder::take_in_legacy_mouse(char byte) {
  pending_ += byte;
  if (pending_.size() < 3) return std::nullopt;
  const auto number = [&](std::size_t i) { return static_cast<unsigned char>(pending_[i]) - 32; };
  const auto event = mouse_event(number(0), number(1), number(2));
  enter(State::Ground);
  return event;
}

void InputDecoder::enter(State state) {
  state_ = state;
  pending_.clear();
  after_alt_ = false;
}

}  // namespace orvex::tui
