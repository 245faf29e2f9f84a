#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvex::ui {

enum class SessionColumn : std::uint8_t {
  Marker,
  Ai,
  Pid,
  Project,
  Session,
  Config,
  Summary,
  Status,
  Model,
  Context,
  Tokens,
  Memory,
  Turn,
};

struct ColumnForm {
  SessionColumn column;
  /// The least inner width of the panel at which the column has this form.
  int from_width;
  /// The summary's is 0: it takes what the others leave.
  int width;
  std::string_view header_key;
};

/// The columns of a table in a panel of this inner width, left to right.
std::vector<ColumnForm> session_columns(int inner_width);

}  // namespace orvex::ui
