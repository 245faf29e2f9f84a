#pragma once

#include <string>
#include <string_view>

// Text by terminal column. It is measured by grapheme cluster, so a joined emoji takes two columns
// and no cut parts a letter from its accent.
namespace orvex {

struct Cluster {
  std::string_view text;
  /// 0, 1 or 2 columns.
  int width;
};

/// The first cluster of a non-empty text. An invalid sequence is a cluster of its own, one column
/// wide; control and bidirectional-formatting characters stand alone too, and have no width.
Cluster first_cluster(std::string_view text);

int display_width(std::string_view text);

/// The text, or when it is wider than `width` the clusters that leave room for "…", and "…".
std::string truncate_to_width(std::string_view text, int width);

/// Filled with blanks to `width` columns, never cut.
std::string pad_to_width(std::string_view text, int width);

}  // namespace orvex
