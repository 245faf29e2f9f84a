/*
 * Sets a variable of this process in wide characters; a null value is what removes it.
 */
#include "support/scoped_env.h"

#include "platform/windows/win32.h"

namespace orvex::test {

void set_env_var(const std::string& name, const std::optional<std::string>& value) {
  ::SetEnvironmentVariableW(platform::widen(name).c_str(),
                            value ? platform::widen(*value).c_str() : nullptr);
}

}  // namespace orvex::test
