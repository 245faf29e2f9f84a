/*
 * Places "orvex" in the user's cache folder, or else in .cache under the profile.
 */
#include "collector/cache_dir.h"

#include "platform/path.h"

namespace orvex {

Path cache_dir(const platform::UserFolders& folders) {
  if (folders.cache) return platform::join_path(*folders.cache, "orvex");
  return platform::join_path(folders.profile.value_or(""), ".cache", "orvex");
}

}  // namespace orvex
