/*
 * Finds the configuration folders on disk and relates a working folder to the names of its project
 * folders. One search starts from the configured folders, the profile and the environment, the
 * other climbs from a process's working folder. Both turn each accepted folder into a
 * `ClaudeConfigDir` and pass it through `add_config_dir`, so their lists are in path order and
 * without duplicates. Nothing is cached here: each search asks the file system anew.
 */
#include "collector/claude/config_dirs.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex {

using platform::join_path;

ClaudeConfigDir ClaudeConfigDir::from_dir(const Path& folder) {
  return {join_path(folder, "sessions"), join_path(folder, "projects")};
}

Path ClaudeConfigDir::root() const { return platform::parent_path(sessions_dir).value_or("."); }

std::vector<Path> sessions_parent_dirs(const std::vector<ClaudeConfigDir>& dirs) {
  std::vector<Path> roots(dirs.size());
  std::ranges::transform(dirs, roots.begin(), &ClaudeConfigDir::root);
  return roots;
}

bool is_claude_config_dir(const Path& folder) {
  const auto dir = ClaudeConfigDir::from_dir(folder);
  return platform::is_folder(dir.sessions_dir) && platform::is_folder(dir.projects_dir);
}

void add_config_dir(std::vector<ClaudeConfigDir>& dirs, const ClaudeConfigDir& dir) {
  const auto key = [](const ClaudeConfigDir& each) {
    return platform::path_components(each.sessions_dir);
  };
  // The binary search is right only while the list is in this key's order, which inserting at
  // `place` keeps. Only `sessions_dir` is compared.
  const auto place = std::ranges::lower_bound(dirs, key(dir), {}, key);
  if (place == dirs.end() || key(*place) != key(dir)) dirs.insert(place, dir);
}

std::vector<ClaudeConfigDir> discover_claude_config_dirs(const std::vector<Path>& extra_dirs,
                                                         const std::optional<Path>& profile) {
  std::vector<Path> candidates = extra_dirs;
  for (const auto& entry : platform::list_folder(profile.value_or(""))) {
    if (profile && entry.name.starts_with(".claude-") && is_valid_utf8(entry.name)) {
      candidates.push_back(join_path(*profile, entry.name));
    }
  }
  // Must run before the next two are added, or it would drop a ".claude" that lacks "sessions" or
  // "projects".
  std::erase_if(candidates, [](const Path& folder) { return !is_claude_config_dir(folder); });

  // These two count even before Claude Code has filled them.
  candidates.push_back(join_path(profile.value_or(""), ".claude"));
  const auto named = platform::env_var("CLAUDE_CONFIG_DIR");
  if (named && platform::is_folder(*named)) candidates.push_back(*named);

  std::vector<ClaudeConfigDir> dirs;
  for (const Path& folder : candidates) add_config_dir(dirs, ClaudeConfigDir::from_dir(folder));
  return dirs;
}

std::vector<ClaudeConfigDir> config_dirs_around(const Path& working_folder) {
  std::vector<ClaudeConfigDir> dirs;
  const auto consider = [&](const Path& folder) {
    if (is_claude_config_dir(folder)) add_config_dir(dirs, ClaudeConfigDir::from_dir(folder));
  };
  consider(working_folder);
  Path folder = working_folder;
  // From "/u/.claude/projects/app" the climb passes "app", then at "projects" tests "/u/.claude".
  // A parent equal to its folder ends it at the root.
  for (auto parent = platform::parent_path(folder); parent && *parent != folder;
       parent = platform::parent_path(folder)) {
    const std::string_view name = platform::last_name(folder);
    if (name == "sessions" || name == "projects") consider(*parent);
    folder = *parent;
  }
  return dirs;
}

std::string claude_project_slug(std::string_view cwd) {
  std::string slug(cwd);
  // "/srv/my_app" gives "-srv-my-app", while a blank stays.
  std::ranges::replace_if(
      slug,
      [](char c) {
        return contains("./:\\_", {&c, 1});
      },
      '-');
  return slug;
}

bool is_claude_code_project_name(std::string_view name, std::string_view cwd) {
  constexpr std::size_t longest = 200;
  std::string slug;
  for (const char c : cwd) {
    const auto byte = static_cast<unsigned char>(c);
    const bool is_ascii_alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= 'a' && byte <= 'z');
    if (is_ascii_alnum) {
      slug += c;
    } else if (byte < 0x80 || byte >= 0xC0) {
      // A character beyond the first 65,536 takes two units; a continuation byte none.
      slug.append(byte >= 0xF0 ? 2 : 1, '-');
    }
  }
  if (slug.size() <= longest) return name == slug;
  // The hash itself goes unchecked, so two working folders alike in their first 200 units match
  // the same names. One character must follow the dash, so 202 is the shortest. The slug is ASCII,
  // so the cut splits no character.
  return name.size() > longest + 1 && name.starts_with(std::string_view(slug).substr(0, longest)) &&
         name[longest] == '-';
}

}  // namespace orvex
