#pragma once

#include "platform/environment.h"

namespace orvex {

/// The program's cache folder. Requests for titles run in it.
Path cache_dir(const platform::UserFolders& folders);

}  // namespace orvex
