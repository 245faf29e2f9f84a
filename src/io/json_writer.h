#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::json {

/// The shortest text that reads back as the same finite number, with a fraction or an exponent.
std::string format_real(double number);

/// Builds one JSON document. The caller keeps objects and arrays balanced.
class Writer {
 public:
  /// `Pretty` puts each entry on its own line, indented by two spaces a level.
  enum class Style : std::uint8_t { Compact, Pretty };

  explicit Writer(Style style) : style_(style) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  void key(std::string_view name);

  /// Bytes that are not UTF-8 are written as U+FFFD, and the characters that disturb a terminal
  /// as escapes.
  void value(std::string_view text);
  /// A number that is not finite is written as null.
  void value(double number);
  template <std::integral T>
  requires(!std::same_as<T, bool>) void value(T number) { literal(std::to_string(number)); }
  template <class T>
  void value(const std::optional<T>& maybe) {
    maybe ? value(*maybe) : literal("null");
  }
  /// A value that is JSON text already, such as "true".
  void literal(std::string_view json);

  template <class T>
  void field(std::string_view name, const T& content) {
    key(name);
    value(content);
  }

  const std::string& text() const { return text_; }

 private:
  void open(char bracket);
  void close(char bracket);
  void begin_entry();
  void new_line();

  Style style_;
  std::string text_;
  std::size_t depth_ = 0;
  bool has_entries_ = false;
  bool after_key_ = false;
};

}  // namespace orvex::json
