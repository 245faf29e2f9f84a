/*
 * Picks a folder from an environment variable if its value has a root, otherwise the usual name
 * under the profile, if any.
 */
#include "platform/environment.h"
#include "platform/path.h"

namespace orvex::platform {

std::optional<Path> xdg_folder(const std::string& variable, const std::optional<Path>& profile,
                               std::string_view usual_name) {
  if (auto folder = env_var(variable); folder && root_size(*folder) > 0) return folder;
  if (!profile) return std::nullopt;
  return join_path(*profile, usual_name);
}

}  // namespace orvex::platform
