#pragma once

#include <cstdint>
#include <utility>

namespace orvex::platform {

/// Owns one of the system's handles (a descriptor on Linux) and closes it.
class Handle {
 public:
  Handle() = default;
  explicit Handle(std::intptr_t raw) : raw_(raw) {}
  Handle(Handle&& other) noexcept : raw_(std::exchange(other.raw_, NONE)) {}
  Handle& operator=(Handle other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~Handle();

  explicit operator bool() const { return raw_ != NONE; }
  std::intptr_t raw() const { return raw_; }

 private:
  static constexpr std::intptr_t NONE = -1;
  std::intptr_t raw_ = NONE;
};

}  // namespace orvex::platform
