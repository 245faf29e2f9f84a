/*
 * Sets or removes a process variable; an empty string still sets it.
 */
#include "support/scoped_env.h"

#include <cstdlib>

namespace orvex::test {

void set_env_var(const std::string& name, const std::optional<std::string>& value) {
  value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
}

}  // namespace orvex::test
