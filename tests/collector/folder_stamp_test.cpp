#include "collector/folder_stamp.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/processes.h"
#include "support/temp_folder.h"

namespace orvex::test {
namespace {

TEST(FolderStamp, AFolderIsListedAgainOnceItsEntriesOrItsIdentityMayHaveChanged) {
  const TempFolder home;
  const Path folder = home.path("projects");
  const std::uint64_t now_ms = NOON.unix_ms;
  FolderStamp stamp;
  EXPECT_TRUE(stamp.is_stale(folder, now_ms)) << "missing at first";
  EXPECT_FALSE(stamp.is_stale(folder, now_ms)) << "and still missing";

  home.make_folder("projects");
  home.set_mtime("projects", now_ms - 60'000);
  EXPECT_TRUE(stamp.is_stale(folder, now_ms));
  EXPECT_FALSE(stamp.is_stale(folder, now_ms));
  home.write("projects/a.jsonl", "");
  home.set_mtime("projects", now_ms - 30'000);
  EXPECT_TRUE(stamp.is_stale(folder, now_ms)) << "an entry was added";
  EXPECT_FALSE(stamp.is_stale(folder, now_ms));
  EXPECT_TRUE(stamp.is_stale(home.path("other"), now_ms)) << "another folder";

  home.set_mtime("projects", now_ms - 1000);
  for (int tick = 0; tick < 2; ++tick) {
    EXPECT_TRUE(stamp.is_stale(folder, now_ms)) << "a change may yet come within its second";
  }
  EXPECT_TRUE(stamp.is_stale(folder, now_ms + 2000)) << "settled now";
  EXPECT_FALSE(stamp.is_stale(folder, now_ms + 2000));

  home.make_folder("replacement");
  home.set_mtime("replacement", now_ms - 1000);
  std::filesystem::rename(folder, home.path("replaced"));
  std::filesystem::rename(home.path("replacement"), folder);
  EXPECT_TRUE(stamp.is_stale(folder, now_ms + 2000)) << "replaced by a folder of the same time";
  EXPECT_FALSE(stamp.is_stale(folder, now_ms + 2000));
  stamp.forget();
  EXPECT_TRUE(stamp.is_stale(folder, now_ms + 2000));
}

}  // namespace
}  // namespace orvex::test
