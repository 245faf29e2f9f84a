#include "base/text.h"

#include <gmock/gmock.h>

#include "base/hygiene.h"
#include "base/time.h"
#include "base/utf8.h"

namespace orvex {
namespace {

using Cases = std::vector<std::pair<std::string, std::string>>;

TEST(Text, SanitisingRemovesOnlyWhatDisturbsATerminal) {
  const Cases cases = {
      {"a\tb\r\n\x7f", "ab"},
      {"\x1b[31mred", "[31mred"},
      {"a\u009bb\u200e\u202e\u202c\u2066\u2069c", "abc"},
      {"\u200b\u061c 🙂 é", "\u200b\u061c 🙂 é"},
      {"cut \xe4\xb8 raw \x9b", "cut � raw �"},
      {"\xc0\x9b\xed\xa0\x80", "�����"},
  };
  for (const auto& [text, safe] : cases) EXPECT_EQ(sanitize_display_text(text), safe);
}

TEST(Text, CredentialsAreRedactedUpToWhiteSpace) {
  const Cases cases = {
      {"KEY=sk-ant-123 and ghp_a ghp_b", "KEY=[REDACTED] and [REDACTED] [REDACTED]"},
      {"Authorization: Bearer abc next", "Authorization: [REDACTED] next"},
      {"AKIAX\u3000kept", "[REDACTED]\u3000kept"},
      {"ends with xoxb-", "ends with [REDACTED]"},
      {"SK-ANT-1 Bearer", "SK-ANT-1 Bearer"},
      {"hidden sk-\x01proj-123", "hidden [REDACTED]"},
  };
  for (const auto& [text, redacted] : cases) EXPECT_EQ(clean_text(text), redacted);
}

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
