#include "base/width.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(Width, IsMeasuredByCluster) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 0},       {"plain", 5},    {"中文", 4}, {"e\u0301", 1}, {"👨‍👩‍👧", 2},
      {"🇩🇪🇫🇷", 4},   {"⏳⚡", 4},       {"⚠", 1},    {"⚠\ufe0f", 2}, {"a\x1b\u200e\u200bb", 2},
      {"\ufe0f", 0}, {"\xff\xe4", 2},
  };
  for (const auto& [text, width] : cases) EXPECT_EQ(display_width(text), width) << text;
}

TEST(Width, ACutEndsInAnEllipsisAndSplitsNoCluster) {
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"abcdef", 6, "abcdef"},
      {"abcdef", 4, "abc…"},
      {"abc", 1, "…"},
      {"abc", 0, ""},
      {"abc", -3, ""},
      {"ab中", 3, "ab…"},
      {"中文字", 4, "中…"},
      {"e\u0301xy", 2, "e\u0301…"},
      {"👨‍👩‍👧ab", 3, "👨‍👩‍👧…"},
  };
  for (const auto& [text, width, cut] : cases) EXPECT_EQ(truncate_to_width(text, width), cut);
}

}  // namespace
}  // namespace orvex
