#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/environment.h"

namespace orvex::test {

/// Sets a variable of this process, or removes it. Each system has its own definition.
void set_env_var(const std::string& name, const std::optional<std::string>& value);

/// Sets a variable for as long as it lives.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)), before_(platform::env_var(name_)) {
    set_env_var(name_, value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ~ScopedEnv() { set_env_var(name_, before_); }

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace orvex::test
