/*
 * Drives a FollowedFile over a log of one JSON object per line while the log grows, shrinks or is
 * replaced between passes. The fold, Numbers, keeps what it is given in order, so an expected list
 * shows which records arrived and in which pass. The followed file lives as long as the test, and
 * each step builds on the state the previous update left. A list that no longer begins with the
 * old numbers means that reading started over.
 */
#include "io/followed_file.h"

#include <gmock/gmock.h>

#include "support/temp_folder.h"

namespace orvex {
namespace {

using testing::ElementsAre;

/// Lists each record's "n", with a 0 where a pass ended.
struct Numbers {
  std::vector<std::uint64_t> seen;

  // A record without a usable `n` shows up as 99 instead of vanishing: `[9]` would do so if it
  // were applied.
  void apply(json::Value record) { seen.push_back(record["n"].u64().value_or(99)); }
  void end_pass() { seen.push_back(0); }
};

class FollowedFileTest : public testing::Test {
 protected:
  // Returns the whole list so far, not just what this pass added.
  std::vector<std::uint64_t> update() {
    EXPECT_TRUE(file.update(folder.path("log")));
    return file.fold().seen;
  }

  // Pads the object to `size` bytes, not counting the line break. `line(1)` has a head of 14 bytes
  // and 2 closing ones, so `line(1, 20)` gets 4 bytes of padding. The `max` keeps the unsigned
  // subtraction from wrapping when `size` is smaller than that.
  static std::string line(int n, std::size_t size = 0) {
    const std::string head = R"({"n":)" + std::to_string(n) + R"(,"pad":")";
    return head + std::string(std::max(size, head.size() + 2) - head.size() - 2, 'x') + "\"}\n";
  }

  test::TempFolder folder;
  FollowedFile<Numbers> file;
};

TEST_F(FollowedFileTest, ContinuesAGrownFileAndLeavesAnUnchangedOneAlone) {
  folder.write("log", line(1) + R"({"n":)");
  EXPECT_THAT(update(), ElementsAre(1, 0));
  // Nothing changed, so not even a pass is recorded: there is no second 0.
  EXPECT_THAT(update(), ElementsAre(1, 0));
  // The object is complete now and counts without its line break. When the break arrives, the 2
  // must not be applied again.
  folder.append("log", "2}");
  EXPECT_THAT(update(), ElementsAre(1, 0, 2, 0));
  folder.append("log", "\n" + line(3));
  EXPECT_THAT(update(), ElementsAre(1, 0, 2, 0, 3, 0));
}

TEST_F(FollowedFileTest, StartsOverWhenTheFileIsNoLongerTheOneItRead) {
  folder.write("log", line(1) + line(2));
  update();
  folder.write("log", line(3));
  EXPECT_THAT(update(), ElementsAre(3, 0)) << "cut";
  folder.write("log", line(4));
  // The new text has the length of the old one, so the time is set explicitly to make the change
  // visible however quickly the writes follow each other.
  folder.set_mtime("log", 1'000'000'000'000);
  EXPECT_THAT(update(), ElementsAre(4, 0)) << "same size";
  folder.write("log", line(5) + line(6, 1000));
  EXPECT_THAT(update(), ElementsAre(5, 6, 0)) << "rewritten longer";
  // `line(7)` is as long as `line(5)`, so the old offset again falls right after the same long
  // line. Comparing the bytes just before the offset would not reveal the replacement.
  ASSERT_TRUE(platform::replace_file(folder.path("log"), line(7) + line(6, 1000) + line(8)));
  EXPECT_THAT(update(), ElementsAre(7, 6, 8, 0)) << "replaced, with the same bytes at the offset";
}

TEST_F(FollowedFileTest, TakesBackARecordWhoseLineTurnsOutBroken) {
  folder.write("log", R"({"n":1})");
  EXPECT_THAT(update(), ElementsAre(1, 0));
  // The first line becomes `{"n":1}junk`. The 1 was already applied, so the fold is built anew,
  // and the 0 of the first pass goes with it.
  folder.append("log", "junk\n" + line(2));
  EXPECT_THAT(update(), ElementsAre(2, 0));
}

TEST_F(FollowedFileTest, ABadLineCostsOnlyItself) {
  // The limit leaves out the line break: an object of exactly MAX_LINE_BYTES is kept and one byte
  // more drops the line.
  folder.write("log", line(1) + "{\"n\":9,\"t\":\"\xff\"}\n[9]\n \n{oops\n" +
                          line(2, MAX_LINE_BYTES) + line(9, MAX_LINE_BYTES + 1) + line(3));
  EXPECT_THAT(update(), ElementsAre(1, 2, 3, 0));
}

// About 14 MB of lines plus one of 3 MB, with traps for a reader that joins lines by commas and
// parses them together. Joined that way, `{"n":9,"a":[1` and `2]}` would form a valid object, and
// the line with two objects would pass as two records.
TEST_F(FollowedFileTest, ALargeFileIsReadInOrderWhateverItsBlocksHold) {
  // The last two are pairs of broken lines that make one object, beside a line of two.
  const std::vector<std::string> bad_lines = {"\n",
                                              "{oops\n",
                                              "[9]\n",
                                              "{\"n\":9},{\"n\":9}\n",
                                              "{\"n\":9,\"a\":[1\n2]}\n",
                                              "{\"n\":9,\"a\":[1\n2]},{\"n\":9}\n",
                                              "{\"n\":9,\"t\":\"a\\\\\n\\\"\"},{\"n\":9}\n"};
  std::string text;
  std::vector<std::uint64_t> expected;
  for (int n = 1; n <= 6000; ++n) {
    text += line(n, n == 5500 ? 3'000'000 : 2000 + n % 700);
    expected.push_back(n);
    const std::size_t at = n / 800;
    if (n % 800 == 0 && at <= bad_lines.size()) text += bad_lines[at - 1];
  }
  expected.push_back(0);
  folder.write("log", text);
  EXPECT_EQ(update(), expected);
}

TEST_F(FollowedFileTest, TheRestOfAnOverlongLineIsNotTakenForALine) {
  folder.write("log", std::string(MAX_LINE_BYTES + 1, 'x'));
  update();
  // `line(9)` ends the overlong line begun before, so it is dropped with it although it is a valid
  // object by itself.
  folder.append("log", line(9) + line(1));
  EXPECT_THAT(update(), ElementsAre(0, 1, 0));
}

}  // namespace
}  // namespace orvex
