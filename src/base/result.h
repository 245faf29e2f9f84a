#pragma once

#include <string>
#include <utility>
#include <variant>

namespace orvex {

/// Why something failed, in words fit for the user.
struct Error {
  std::string text;
  /// The file or program does not exist, which callers often treat as no failure.
  bool not_found = false;
  /// A program was started, and ended because its time was up.
  bool timed_out = false;
  /// There was more than may be taken: a program printed more than it may and was ended, or a
  /// file is larger than a read of it may be.
  bool overflowed = false;
};

/// A value or an `Error`. `Result<>` carries no value: `return {};` is success.
template <class T = std::monostate>
class [[nodiscard]] Result {
 public:
  Result() = default;
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  explicit operator bool() const { return state_.index() == 0; }
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

}  // namespace orvex
