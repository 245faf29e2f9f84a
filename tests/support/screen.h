#pragma once

#include <string>

#include "tui/buffer.h"

namespace orvex::test {

inline std::string row_text(const tui::Buffer& buffer, int y) {
  std::string text;
  for (const tui::Cell& cell : buffer.row(y)) text += cell.text();
  return text;
}

/// Every row, each without its trailing blanks and ended by a line feed.
inline std::string screen_text(const tui::Buffer& buffer) {
  std::string text;
  for (int y = 0; y < buffer.area().height; ++y) {
    const std::string row = row_text(buffer, y);
    text += row.substr(0, row.find_last_not_of(' ') + 1) + '\n';
  }
  return text;
}

}  // namespace orvex::test
