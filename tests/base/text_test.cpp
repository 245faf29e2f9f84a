#include "base/text.h"

#include <gmock/gmock.h>

#include "base/hygiene.h"
#include "base/time.h"
#include "base/utf8.h"

namespace orvex {
namespace {

using Cases = std::vector<std::pair<std::string, std::string>>;

TEST(Text, CutsNeverSplitACharacter) {
  EXPECT_EQ(truncate_chars("héllo", 5), "héllo");
  EXPECT_EQ(truncate_chars("héllo!", 5), "héll…");
  EXPECT_EQ(take_bytes("a世界", 6), "a世");
  EXPECT_EQ(take_clean_chars("a\tb\né世界x", 5), "abé世界");
  EXPECT_EQ(pad_right("世", 3), "世  ");
}

TEST(Text, LineIteratorsSkipWhatTheyName) {
  const std::string text = "  # Title \r\n\n```cpp\n\u00a0code\u3000\n```\nlast";
  EXPECT_EQ(join_lines(text, next_nonempty_line, "|"), "# Title|```cpp|code|```|last");
  EXPECT_EQ(join_lines(text, next_line_without_fence), "# Title code last");
  EXPECT_EQ(join_lines(text, next_line_without_fence_or_heading), "code last");
  EXPECT_EQ(join_lines(" \n```\n", next_line_without_fence), "");
}

TEST(Time, ReadsRfc3339) {
  for (const char* text : {"2026-03-05T12:00:00.123Z", "2026-03-05t12:00:00.123999z",
                           "2026-03-05 14:30:00.123+02:30", "2026-03-04T23:00:00.123-13:00"}) {
    EXPECT_EQ(parse_rfc3339_ms(text), 1'772'712'000'123U) << text;
  }
  for (const char* text :
       {"", "2026-03-05T12:00:00", "2026-02-30T12:00:00Z", "2026-03-05T24:00:00Z",
        "2026-03-05T12:00:00.Z", "1969-12-31T23:59:59Z"}) {
    EXPECT_EQ(parse_rfc3339_ms(text), std::nullopt) << text;
  }
}

TEST(Time, LocalDateFollowsTheOffset) {
  const CivilTime time = local_time({.unix_ms = 1'772'712'000'000, .utc_offset_secs = 45'000});
  EXPECT_EQ(std::tuple(time.year, time.month, time.day, time.hour, time.minute, time.weekday),
            std::tuple(2026, 3U, 6U, 0U, 30U, 5U));
}

}  // namespace
}  // namespace orvex
