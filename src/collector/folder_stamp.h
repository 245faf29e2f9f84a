#pragma once

#include <cstdint>
#include <optional>

#include "base/types.h"
#include "platform/files.h"

namespace orvex {

/// Tells whether a folder may hold other entries than at its last listing. Its time moves when an
/// entry is added, removed or renamed, though not when a file in it grows; a folder put in its
/// place has another identity. A time close to now may still be shared by a change to come, as
/// some systems keep whole seconds, so it is trusted only once it has settled.
class FolderStamp {
 public:
  /// True when the folder must be listed again; it is then taken to be listed as it is now.
  bool is_stale(const Path& folder, std::uint64_t now_ms);
  /// Makes the next call true.
  void forget() { seen_.reset(); }

 private:
  struct Seen {
    Path folder;
    std::optional<platform::FileInfo> info;
  };

  std::optional<Seen> seen_;
};

}  // namespace orvex
