#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

// Where Claude Code keeps its state. A user may have several such folders.
namespace orvex {

struct ClaudeConfigDir {
  Path sessions_dir;
  Path projects_dir;

  static ClaudeConfigDir from_dir(const Path& folder);
  /// The configuration folder itself.
  Path root() const;
};

/// The `root` of each.
std::vector<Path> sessions_parent_dirs(const std::vector<ClaudeConfigDir>& dirs);

/// Whether the folder holds both "sessions" and "projects".
bool is_claude_config_dir(const Path& folder);

/// Adds a folder to a list kept in path order, unless it is there already.
void add_config_dir(std::vector<ClaudeConfigDir>& dirs, const ClaudeConfigDir& dir);

/// The profile's ".claude" and ".claude-*" folders, the configured ones and `CLAUDE_CONFIG_DIR`.
std::vector<ClaudeConfigDir> discover_claude_config_dirs(const std::vector<Path>& extra_dirs,
                                                         const std::optional<Path>& profile);

/// The configuration folders that a process's working folder is, or lies in.
std::vector<ClaudeConfigDir> config_dirs_around(const Path& working_folder);

/// The name of the folder under "projects" that holds a working folder's transcripts.
std::string claude_project_slug(std::string_view cwd);

/// Whether Claude Code may have given this name to the folder, where its rule differs from ours:
/// it turns each UTF-16 unit but an ASCII letter or digit into "-", and ends a name longer than
/// 200 of them in "-" and a hash of its own.
bool is_claude_code_project_name(std::string_view name, std::string_view cwd);

}  // namespace orvex
