#pragma once

#include <optional>
#include <string>
#include <utility>

#include "base/types.h"
#include "collector/detached_reads.h"

namespace orvex {

/// Each is empty when nothing sets it.
struct ClaudeSettings {
  std::string model;
  std::string effort;
  std::string disable_large_window;
};

/// From this program's environment, or else the first settings file that has the key: those of the
/// working folder, of the session's configuration folder, then of the profile.
ClaudeSettings read_claude_settings(const Path& cwd, const Path& config_dir,
                                    const std::optional<Path>& profile);

/// Reads each session's settings on another thread, so that a project on a dead mount holds up
/// one refresh for a moment, and not the screen for good.
class SettingsReader {
 public:
  explicit SettingsReader(std::optional<Path> profile) : profile_(std::move(profile)) {}

  /// The last that were read. They are read when first asked for, and anew on a full tick.
  const ClaudeSettings& read(const Path& cwd, const Path& config_dir, bool full_tick);
  /// Forgets those that were not asked for since the last call.
  void end_tick() { reads_.end_tick(); }

 private:
  std::optional<Path> profile_;
  DetachedReads<std::pair<Path, Path>, ClaudeSettings> reads_;
};

}  // namespace orvex
