/*
 * Checks how paths are shown and shortened, and how files are replaced, read and listed. The path
 * tests are plain tables; the file test works in a temporary folder.
 */
#include "platform/files.h"

#include <gmock/gmock.h>

#include "platform/path.h"
#include "support/temp_folder.h"

namespace orvex::platform {
namespace {

TEST(Paths, TheProfileIsShownAsATilde) {
  const Path profile = "/home/ann";
  // The profile is matched by whole folder names, so `/home/anna` is not inside `/home/ann`. A
  // doubled slash does not prevent a match.
  const std::vector<std::pair<Path, std::string>> cases = {{"/home/ann/.claude", "~/.claude"},
                                                           {"/home//ann/a//b", "~/a//b"},
                                                           {"/home/ann", "~/"},
                                                           {"/home/anna/x", "/home/anna/x"},
                                                           {"/home", "/home"},
                                                           {"/srv/\x1b\xff", "/srv/�"}};
  for (const auto& [path, shown] : cases) EXPECT_EQ(display_path(path, profile), shown);
  EXPECT_EQ(display_path("/home/ann/x", std::nullopt), "/home/ann/x");
}

TEST(Paths, ParentsEndAtTheRoot) {
  EXPECT_EQ(parent_path("/a/b/"), "/a");
  EXPECT_EQ(parent_path("/a"), "/");
  EXPECT_EQ(parent_path("a"), ".");
  EXPECT_EQ(parent_path("/"), std::nullopt);
}

TEST(Files, ReplacingLeavesOnlyTheNewFile) {
  const test::TempFolder folder;
  ASSERT_TRUE(create_folders(folder.path("ä/b")));
  const Path path = folder.path("ä/b/文件");
  EXPECT_TRUE(read_file(path).error().not_found);
  ASSERT_TRUE(replace_file(path, "a longer text"));
  // The shorter text shows that no tail of the longer one survives.
  ASSERT_TRUE(replace_file(path, "short"));
  EXPECT_EQ(*read_file(path), "short");
  // A temporary file left by the replacement would appear here as a second entry.
  EXPECT_THAT(list_folder(folder.path("ä/b")),
              testing::ElementsAre(testing::FieldsAre("文件", FileKind::Regular)));
  EXPECT_FALSE(replace_file(folder.path("ä"), "not over a folder"));
  // The explicit length keeps the zero byte. A C call would stop there and read the existing file,
  // so the path has to be refused.
  EXPECT_FALSE(read_file(path + std::string("\0tail", 5)));
}

}  // namespace
}  // namespace orvex::platform
