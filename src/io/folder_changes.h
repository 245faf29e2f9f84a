#pragma once

#include <cstdint>
#include <optional>

#include "platform/files.h"

namespace orvex {

/// Tells when a folder must be listed again: when it is another folder, or its size, time or
/// identity have changed. A folder's time may be coarse, so a listing made soon after the time that
/// it shows may have missed a change within the same step, and is made once more.
class FolderChanges {
 public:
  /// To be asked just before each listing, at the time of the listing.
  bool need_listing(const Path& folder, std::uint64_t now_ms);
  /// The next question is answered yes.
  void forget() { settled_ = false; }

 private:
  Path folder_;
  std::optional<platform::FileInfo> info_;
  /// The last listing was made long enough after the folder's time.
  bool settled_ = false;
};

}  // namespace orvex
