#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

// Paths as text; nothing here touches the file system.
namespace orvex::platform {

/// The system's path separators, the usual one first.
std::string_view path_separators();

/// Whether two path components name the same thing. Only a drive letter ignores case.
bool same_component(std::string_view a, std::string_view b);

/// The length of the path's root, such as "/", "C:\" or "\\server\share\"; 0 when it has none.
std::size_t root_size(std::string_view path);

Path join_path(std::string_view folder, std::string_view name);

template <class... Rest>
Path join_path(std::string_view folder, std::string_view name, const Rest&... rest) {
  return join_path(join_path(folder, name), rest...);
}

/// The last name along the path, with the separators after it ignored; empty for a root. It points
/// into `path`, even when empty.
std::string_view last_name(std::string_view path);

/// The folder that holds `path`: "." for a bare name, nothing for a root or the empty path.
std::optional<Path> parent_path(std::string_view path);

/// The names along a path, after an empty one when it starts at the root. Repeated and trailing
/// separators and inner "." do not count, so equal lists mean the same path as written.
std::vector<std::string_view> path_components(std::string_view path);

/// The name without ".extension", when it has that extension and something before it.
std::optional<std::string_view> stem_if_extension(std::string_view name,
                                                  std::string_view extension);

/// A path fit to show: sanitised, with "~/" for the profile folder.
std::string display_path(std::string_view path, const std::optional<Path>& profile);

}  // namespace orvex::platform
