#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/panels.h"
#include "base/result.h"
#include "platform/environment.h"

// config.toml: a small subset of TOML, one `key = value` a line.
namespace orvex {

struct Config {
  std::string theme = "tarvik";
  /// Empty means that `LANG` decides.
  std::string language;
  PanelSwitches panels;
  std::vector<Path> claude_config_dirs;
  std::vector<std::string> hidden_agents;

  /// Never fails: a file that cannot be read gives the defaults, a bad line is skipped.
  static Config load(const platform::UserFolders& folders);
  static Config parse(std::string_view text, const std::optional<Path>& profile);
};

std::optional<Path> config_path(const platform::UserFolders& folders);

/// Keys with their values as they are to be written, quotes included.
using ConfigPairs = std::vector<std::pair<std::string, std::string>>;

/// Replaces or appends the lines of these keys and keeps every other line.
Result<> config_set_keys(const platform::UserFolders& folders, const ConfigPairs& pairs);
Result<> config_save_panels(const platform::UserFolders& folders, const PanelSwitches& panels);

}  // namespace orvex
