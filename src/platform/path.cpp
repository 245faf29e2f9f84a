/*
 * Splits, joins and compares paths purely as text, with the separators and the root's length
 * supplied by the platform. The root is set apart before names are looked for, so that its
 * separators are never cut off. Views that are returned point into the caller's path, and
 * `display_path` relies on this to find where the rest begins.
 */
#include "platform/path.h"

#include <algorithm>

#include "base/hygiene.h"

namespace orvex::platform {
namespace {

constexpr auto NPOS = std::string_view::npos;

bool is_separator(char c) { return path_separators().find(c) != NPOS; }

}  // namespace

Path join_path(std::string_view folder, std::string_view name) {
  Path path(folder);
  // An empty folder gets no separator, as that would turn a relative name into one at the root.
  if (!path.empty() && !is_separator(path.back())) path += path_separators().front();
  path += name;
  return path;
}

std::string_view last_name(std::string_view path) {
  const std::size_t root = root_size(path);
  // When there are only separators, `npos` + 1 wraps to 0. For "/usr/lib/" the end is 8 and the
  // start 5, which gives "lib".
  const auto end = path.find_last_not_of(path_separators()) + 1;
  if (end <= root) return path.substr(root, 0);
  const auto start = std::max(root, path.find_last_of(path_separators(), end - 1) + 1);
  return path.substr(start, end - start);
}

std::optional<Path> parent_path(std::string_view path) {
  const std::string_view separators = path_separators();
  const std::string_view root = path.substr(0, root_size(path));
  const std::string_view names = path.substr(root.size());
  const auto name_end = names.find_last_not_of(separators);
  if (name_end == NPOS) return std::nullopt;
  const auto before_name = names.find_last_of(separators, name_end);
  if (before_name == NPOS) return Path(root.empty() ? "." : root);
  // Drops the whole run of separators before the name: "/usr//lib" gives "/usr".
  return Path(root).append(names.substr(0, names.find_last_not_of(separators, before_name) + 1));
}

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  while (!path.empty()) {
    const std::string_view name = path.substr(0, path.find_first_of(path_separators()));
    // The first component is kept even when empty or ".", so "/a//./b/" gives "", "a", "b", while
    // "a/b" lacks the empty one.
    if (components.empty() || (!name.empty() && name != ".")) components.push_back(name);
    path.remove_prefix(std::min(path.size(), name.size() + 1));
  }
  return components;
}

std::optional<std::string_view> stem_if_extension(std::string_view name,
                                                  std::string_view extension) {
  const auto dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension, so ".txt" has no stem.
  if (dot == NPOS || dot == 0 || name.substr(dot + 1) != extension) return std::nullopt;
  return name.substr(0, dot);
}

std::string display_path(std::string_view path, const std::optional<Path>& profile) {
  // An empty profile has no components and would match every path.
  if (!profile || profile->empty()) return sanitize_display_text(path);
  const auto own = path_components(path);
  const auto home = path_components(*profile);
  // Comparing whole components keeps "/home/u" from matching "/home/user".
  const auto [home_rest, rest] = std::ranges::mismatch(home, own, same_component);
  if (home_rest != home.end()) return sanitize_display_text(path);
  if (rest == own.end()) return "~/";
  // For "/home/u/src" the rest starts at offset 8, which gives "~/src".
  return "~/" + sanitize_display_text(path.substr(rest->data() - path.data()));
}

}  // namespace orvex::platform
