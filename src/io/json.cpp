/*
 * Hides simdjson's DOM behind the plain types of the header. Elements and iterators travel as two
 * machine words that are bit-cast on the way in and out, and a zero first word means that there is
 * no value. The parser state owns the document that the values point into. Lenient parsing tries
 * the text as it is and repairs it only after a string or number error, while parse_exact reports
 * the error instead.
 */
#include "io/json.h"

#include <simdjson.h>

#include <bit>
#include <type_traits>

#include "io/json_repair.h"
#include "platform/files.h"

namespace orvex::json {
namespace {

namespace dom = simdjson::dom;

// The header cannot use the library's constant, so the build stops here if the library needs more
// room than PADDING promises.
static_assert(PADDING >= simdjson::SIMDJSON_PADDING);

template <class T>
Opaque hide(const T& library_value) {
  // Compiles only for trivially copyable types of exactly this size, so a library type that no
  // longer fits is caught by the build.
  return std::bit_cast<Opaque>(library_value);
}

template <class T>
std::optional<T> get(Opaque element) {
  T value{};
  // The zero test must come first, since an absent value has no document to ask. A wrong type
  // gives a nonzero error code and so nothing.
  if (element[0] == 0 || std::bit_cast<dom::element>(element).get(value)) return std::nullopt;
  return value;
}

template <class Entry>
using IteratorOf =
    std::conditional_t<std::is_same_v<Entry, Member>, dom::object::iterator, dom::array::iterator>;

}  // namespace

template <class Entry>
Entry Entries<Entry>::operator*() const {
  const auto iterator = std::bit_cast<IteratorOf<Entry>>(next_);
  if constexpr (std::is_same_v<Entry, Member>) {
    return {iterator.key(), Value(hide(iterator.value()))};
  } else {
    return Value(hide(*iterator));
  }
}

template <class Entry>
Entries<Entry>& Entries<Entry>::operator++() {
  auto iterator = std::bit_cast<IteratorOf<Entry>>(next_);
  // The cast made a copy, so the advanced iterator must be stored back or a loop would never end.
  next_ = hide(++iterator);
  return *this;
}

// The member bodies are defined here, so other sources can link only against these two
// instantiations.
template class Entries<Value>;
template class Entries<Member>;

Kind Value::kind() const {
  if (!exists()) return Kind::Absent;
  switch (std::bit_cast<dom::element>(element_).type()) {
    case dom::element_type::ARRAY: return Kind::Array;
    case dom::element_type::OBJECT: return Kind::Object;
    case dom::element_type::INT64:
    case dom::element_type::UINT64: return Kind::Integer;
    case dom::element_type::DOUBLE: return Kind::Real;
    case dom::element_type::STRING: return Kind::String;
    case dom::element_type::BOOL: return Kind::Bool;
    default: return Kind::Null;
  }
}

Value Value::operator[](std::string_view key) const {
  dom::element member;
  if (!exists() || std::bit_cast<dom::element>(element_).at_key(key).get(member)) return {};
  return Value(hide(member));
}

Entries<Value> Value::items() const {
  const auto array = get<dom::array>(element_);
  // Anything but an array gives two equal zero ends, so a loop over it runs no times.
  // record_fields relies on this when it walks both items and members.
  if (!array) return {};
  return {hide(array->begin()), hide(array->end())};
}

Entries<Member> Value::members() const {
  const auto object = get<dom::object>(element_);
  if (!object) return {};
  return {hide(object->begin()), hide(object->end())};
}

std::optional<std::string_view> Value::string() const { return get<std::string_view>(element_); }
std::optional<bool> Value::boolean() const { return get<bool>(element_); }
// The integer 5 reads as u64, i64 and number, -5 as i64 and number, and 5.0 as number only.
std::optional<std::uint64_t> Value::u64() const { return get<std::uint64_t>(element_); }
std::optional<std::int64_t> Value::i64() const { return get<std::int64_t>(element_); }
std::optional<double> Value::number() const { return get<double>(element_); }

struct Parser::State {
  dom::parser parser;

  simdjson::error_code parse(std::string_view text, bool padded, Value& value) {
    if (text.empty()) return simdjson::EMPTY;
    dom::element root;
    const auto error = parser.parse(text.data(), text.size(), !padded).get(root);
    // On an error the value is left untouched, so callers that pass a fresh one get an absent
    // value.
    if (!error) value = Value(hide(root));
    return error;
  }

  Value parse_leniently(std::string_view text, bool padded) {
    Value value;
    const auto error = parse(text, padded, value);
    // Other errors are not ones that the repair could mend, so they end here without a second
    // pass.
    if (error == simdjson::STRING_ERROR || error == simdjson::NUMBER_ERROR) {
      // The repaired text may vanish after this call, because the document keeps its own copies of
      // strings.
      parse(repair_javascript_json(text), false, value);
    }
    return value;
  }
};

Parser::Parser() : state_(std::make_unique<State>()) {}
// Defined here because destroying the state needs its complete type.
Parser::~Parser() = default;

Value Parser::parse(std::string_view text) { return state_->parse_leniently(text, false); }

Value Parser::parse_padded(std::string_view text) { return state_->parse_leniently(text, true); }

Value Parser::parse_file(const Path& path) {
  const auto text = platform::read_file(path);
  return text ? parse(*text) : Value();
}

Result<Value> Parser::parse_exact(std::string_view text) {
  Value value;
  const auto error = state_->parse(text, false, value);
  if (error) return Error{simdjson::error_message(error)};
  return value;
}

}  // namespace orvex::json
