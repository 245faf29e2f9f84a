/*
 * Gathers three settings from the environment and up to six files. Strength is expressed by order
 * alone: sources are visited from strongest to weakest, and `set_if_empty` lets the first
 * non-empty value stand. `SettingsReader` runs this through `reads_`, keyed by working and
 * configuration folder.
 */
#include "collector/claude/settings.h"

#include <algorithm>
#include <vector>

#include "base/hygiene.h"
#include "base/text.h"
#include "io/json.h"
#include "platform/environment.h"
#include "platform/path.h"

namespace orvex {
namespace {

constexpr const char* DISABLE_LARGE_WINDOW = "CLAUDE_CODE_DISABLE_1M_CONTEXT";

void set_if_empty(std::string& setting, std::string_view value) {
  // Emptiness is judged after cleaning, so a blank value leaves the place to a weaker source.
  if (setting.empty()) setting = clean_name(trim(value));
}

/// The strongest first.
std::vector<Path> settings_folders(const Path& cwd, const Path& config_dir,
                                   const std::optional<Path>& profile) {
  std::vector<Path> folders = {platform::join_path(cwd, ".claude"), config_dir};
  if (profile) folders.push_back(platform::join_path(*profile, ".claude"));
  // Removes only neighbours that are equal, as when the configuration folder is the profile's own;
  // sorting first would lose the order of strength.
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  return folders;
}

}  // namespace

ClaudeSettings read_claude_settings(const Path& cwd, const Path& config_dir,
                                    const std::optional<Path>& profile) {
  ClaudeSettings settings;
  set_if_empty(settings.model, platform::env_var("CLAUDE_CODE_MODEL").value_or(""));
  set_if_empty(settings.effort, platform::env_var("CLAUDE_CODE_EFFORT_LEVEL").value_or(""));
  set_if_empty(settings.disable_large_window, platform::env_var(DISABLE_LARGE_WINDOW).value_or(""));
  json::Parser parser;
  for (const Path& folder : settings_folders(cwd, config_dir, profile)) {
    for (const std::string_view name : {"settings.local.json", "settings.json"}) {
      const json::Value file = parser.parse_file(platform::join_path(folder, name));
      set_if_empty(settings.model, file["model"].text());
      set_if_empty(settings.effort, file["effortLevel"].text());
      set_if_empty(settings.disable_large_window, file["env"][DISABLE_LARGE_WINDOW].text());
    }
  }
  return settings;
}

const ClaudeSettings& SettingsReader::read(const Path& cwd, const Path& config_dir,
                                           bool full_tick) {
  // The lambda owns copies of the paths and of `profile_`, not `this`, as it may outlive the call
  // on its thread.
  return reads_.get({cwd, config_dir}, full_tick, [=, profile = profile_] {
    return read_claude_settings(cwd, config_dir, profile);
  });
}

}  // namespace orvex
