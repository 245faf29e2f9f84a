/*
 * Checks the path functions on text alone, then the file and environment functions against real
 * files and variables. The file tests work in a temporary folder and use Win32 calls directly to
 * play another program that renames, deletes, locks or protects the same file.
 */
#include "platform/files.h"

#include <gmock/gmock.h>

#include "platform/path.h"
#include "platform/windows/file_kind.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace orvex::platform {
namespace {

TEST(WindowsPaths, ParentsEndAtADriveOrAShare) {
  // A trailing separator doesn't count as a further level, so the parent of `C:\a/b\` is `C:\a`. A
  // root has no parent, whether it is a drive or a share.
  const std::vector<std::pair<Path, std::optional<Path>>> cases = {
      {R"(C:\a/b\)", R"(C:\a)"},
      {R"(C:\a)", R"(C:\)"},
      {R"(C:\)", std::nullopt},
      {"C:a", "C:"},
      {R"(\\host\share\a)", R"(\\host\share\)"},
      {R"(\\host\share)", std::nullopt},
      {R"(\\?\C:\a)", R"(\\?\C:\)"}};
  for (const auto& [path, parent] : cases) EXPECT_EQ(parent_path(path), parent) << path;
}

TEST(WindowsPaths, TheLastNameIsNeverPartOfTheRoot) {
  const std::vector<std::pair<Path, std::string>> cases = {
      {R"(C:\a/b\)", "b"}, {R"(C:\)", ""}, {"C:a", "a"}, {R"(\\host\share\)", ""}};
  for (const auto& [path, name] : cases) EXPECT_EQ(last_name(path), name) << path;
}

TEST(WindowsPaths, OnlyTheDriveLetterIgnoresCase) {
  const Path profile = R"(C:\Users\ann)";
  // The drive letter's case and the kind of slash don't matter for the match, but the rest after
  // the profile keeps its own separators.
  EXPECT_EQ(display_path(R"(c:/Users\ann\projects\demo)", profile), R"(~/projects\demo)");
  for (const char* path : {R"(D:\Users\ann\x)", R"(C:\users\ann\x)"}) {
    EXPECT_EQ(display_path(path, profile), path);
  }
}

TEST(WindowsFiles, AJunctionIsALinkAndACloudFileIsNot) {
  constexpr DWORD reparse = FILE_ATTRIBUTE_REPARSE_POINT, folder = FILE_ATTRIBUTE_DIRECTORY;
  EXPECT_EQ(kind_of(reparse | folder, IO_REPARSE_TAG_MOUNT_POINT), FileKind::Link);
  EXPECT_EQ(kind_of(reparse, IO_REPARSE_TAG_SYMLINK), FileKind::Link);
  EXPECT_EQ(kind_of(reparse, IO_REPARSE_TAG_CLOUD), FileKind::Regular);
  // Without the attribute, a listing leaves the tag undefined.
  EXPECT_EQ(kind_of(folder, IO_REPARSE_TAG_SYMLINK), FileKind::Folder);
}

TEST(WindowsFiles, AnAgentCanWriteRenameAndDeleteAFileThatIsBeingRead) {
  const test::TempFolder folder;
  const auto file = File::open(folder.write("log", "one"));
  ASSERT_TRUE(file);
  // Appending, renaming and deleting succeed only if `File::open` shares the file for all three.
  folder.append("log", "two");
  const std::wstring moved = native_path(folder.path("moved"));
  EXPECT_TRUE(::MoveFileW(native_path(folder.path("log")).c_str(), moved.c_str()));
  EXPECT_TRUE(::DeleteFileW(moved.c_str()));
  // The file now holds `onetwo`. Reading from offset 1 yields the five bytes `netwo` and leaves
  // the last three dots untouched, although the name is already deleted.
  std::string content(8, '.');
  EXPECT_EQ(*file->read_at(1, content), 5U);
  EXPECT_EQ(content, "netwo...");
}

TEST(WindowsFiles, AFileThatMayNotBeWrittenOrStaysOpenIsLeftAsItWas) {
  const test::TempFolder folder;
  const Path path = folder.write("settings", "old");
  ::SetFileAttributesW(native_path(path).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(replace_file(path, "new"));
  ::SetFileAttributesW(native_path(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  // The handle doesn't share deletion, so the file can't be replaced while it is open. The
  // read-only attribute is cleared first, so that this alone causes the second failure.
  const Handle held =
      own(::CreateFileW(native_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(replace_file(path, "new"));
  EXPECT_EQ(folder.read("settings"), "old");
  // A single entry shows that the failed attempts left no temporary file behind.
  EXPECT_THAT(list_folder(folder.path()), testing::SizeIs(1));
}

TEST(WindowsFiles, PathsMayBeLongerThanTheClassicLimit) {
  const test::TempFolder folder;
  // Two names of 150 characters exceed `MAX_PATH`, which is 260. Windows doesn't resolve `.` or
  // forward slashes behind the `\\?\` prefix, so they must be resolved before it is added.
  const Path deep = join_path(folder.path(), std::string(150, 'a') + "/./" + std::string(150, 'b'));
  ASSERT_TRUE(create_folders(deep));
  ASSERT_TRUE(replace_file(join_path(deep, "file"), "text"));
  EXPECT_EQ(*read_file(join_path(deep, list_folder(deep).at(0).name)), "text");
  EXPECT_THAT(narrow(native_path(deep)), testing::StartsWith(R"(\\?\)"));
  EXPECT_THAT(narrow(native_path(R"(\\host\share\)" + std::string(250, 'a'))),
              testing::StartsWith(R"(\\?\UNC\host\share\a)"));
  remove_file(join_path(deep, "file"));
}

TEST(WindowsEnvironment, AVariableMayBeLongEmptyOrUnset) {
  // The first value doesn't fit a buffer of `MAX_PATH` characters. For the other two Windows
  // reports a length of zero, yet empty and unset must stay distinct.
  for (const auto& value : {std::optional(std::string(MAX_PATH, 'x') + "文"), {""}, {}}) {
    const test::ScopedEnv variable("ORVEX_TEST", value);
    EXPECT_EQ(env_var("orvex_test"), value);
  }
}

}  // namespace
}  // namespace orvex::platform
