#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "base/types.h"

// Reading JSON. The library behind it stays out of this header, since it is slow to compile.
namespace orvex::json {

enum class Kind : std::uint8_t { Absent, Null, Bool, Integer, Real, String, Array, Object };

/// Room for one of the library's values or iterators; all zero when there is none.
using Opaque = std::array<std::uintptr_t, 2>;

struct Member;
template <class Entry>
class Entries;

/// A view into a parsed document, valid until its `Parser` parses again. Looking into a value of
/// the wrong kind gives an absent value, so lookups chain: `record["message"]["id"].string()`.
class Value {
 public:
  Value() = default;
  explicit Value(Opaque element) : element_(element) {}

  Kind kind() const;
  bool exists() const { return element_[0] != 0; }
  bool is_object() const { return kind() == Kind::Object; }
  bool is_array() const { return kind() == Kind::Array; }

  /// The first member of that name.
  Value operator[](std::string_view key) const;
  Entries<Value> items() const;
  /// In document order, repeated keys included.
  Entries<Member> members() const;

  std::optional<std::string_view> string() const;
  std::optional<bool> boolean() const;
  /// Only a number written without fraction or exponent that fits the type.
  std::optional<std::uint64_t> u64() const;
  std::optional<std::int64_t> i64() const;
  /// Any number.
  std::optional<double> number() const;

  /// The string, or the empty text for anything else.
  std::string_view text() const { return string().value_or(""); }

 private:
  Opaque element_{};
};

struct Member {
  std::string_view key;
  Value value;
};

/// The items of an array or the members of an object, for a range-for.
template <class Entry>
class Entries {
 public:
  Entries() = default;
  Entries(Opaque first, Opaque last) : next_(first), end_(last) {}

  Entries begin() const { return *this; }
  std::default_sentinel_t end() const { return {}; }
  bool empty() const { return *this == end(); }

  Entry operator*() const;
  Entries& operator++();
  bool operator==(std::default_sentinel_t /*end*/) const { return next_ == end_; }

 private:
  Opaque next_{};
  Opaque end_{};
};

/// Bytes that must be readable after a text given to `Parser::parse_padded`.
inline constexpr std::size_t PADDING = 64;

/// Keeps buffers of several times the largest text it has parsed, so it should be short-lived.
class Parser {
 public:
  Parser();
  ~Parser();

  /// One JSON value in UTF-8, or an absent value. Two things that JavaScript writes are let
  /// through: half a surrogate pair reads as U+FFFD, an integer beyond 64 bits as a real number.
  Value parse(std::string_view text);
  /// The same without copying the text.
  Value parse_padded(std::string_view text);
  /// The same for a small file; absent when it cannot be read.
  Value parse_file(const Path& path);
  /// Refuses what `parse` would have to alter, and says why.
  Result<Value> parse_exact(std::string_view text);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The fields of a record written either as an object or as an array in field order. Missing
/// fields are absent. Nothing for a repeated field, too long an array or any other value.
template <std::size_t N>
std::optional<std::array<Value, N>> record_fields(Value record,
                                                  const std::array<std::string_view, N>& names) {
  if (!record.is_object() && !record.is_array()) return std::nullopt;
  std::array<Value, N> fields;
  std::size_t position = 0;
  for (const Value item : record.items()) {
    if (position == N) return std::nullopt;
    fields[position++] = item;
  }
  for (const Member member : record.members()) {
    for (std::size_t i = 0; i < N; ++i) {
      if (member.key != names[i]) continue;
      if (fields[i].exists()) return std::nullopt;
      fields[i] = member.value;
    }
  }
  return fields;
}

}  // namespace orvex::json
