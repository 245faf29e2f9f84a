/*
 * Tells how long a path's root is and when two components match, taking both slashes as
 * separators; only a drive is compared without regard to ASCII case.
 */
#include "platform/path.h"

#include <algorithm>

#include "base/text.h"

namespace orvex::platform {
namespace {

bool is_drive(std::string_view text) { return text.size() == 2 && text[1] == ':'; }

}  // namespace

std::string_view path_separators() { return "\\/"; }

bool same_component(std::string_view a, std::string_view b) {
  return is_drive(a) ? equals_ignore_ascii_case(a, b) : a == b;
}

std::size_t root_size(std::string_view path) {
  const auto separator_at = [&](std::size_t index) {
    return index < path.size() && contains(path_separators(), path.substr(index, 1));
  };
  const auto after_name = [&](std::size_t start) {
    return std::min(path.find_first_of(path_separators(), start), path.size() - 1) + 1;
  };
  if (is_drive(path.substr(0, 2))) return separator_at(2) ? 3 : 2;
  if (!separator_at(0)) return 0;
  // In "\\server\share\x" the steps give 9, then 15, the root's size. A missing separator gives
  // the whole length.
  return separator_at(1) ? after_name(after_name(2)) : 1;
}

}  // namespace orvex::platform
