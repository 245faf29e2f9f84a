/*
 * Owns a folder with a unique name from construction to destruction, and resolves relative names
 * against it. Paths are kept as UTF-8 strings for the platform calls and pass through native on
 * their way to std::filesystem.
 */
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex::test {
namespace {

namespace fs = std::filesystem;

// Going through char8_t makes the library read the bytes as UTF-8; plain chars would be taken in
// the system's own encoding, which differs on Windows.
fs::path native(const Path& path) { return std::u8string(path.begin(), path.end()); }

Path put(const Path& path, std::string_view content, std::ios::openmode mode) {
  fs::create_directories(native(path).parent_path());
  // Binary mode keeps line feeds as they are on Windows. The unnamed stream closes at the end of
  // the statement, so the content can be read once this returns.
  std::ofstream(native(path), std::ios::binary | mode) << content;
  return path;
}

}  // namespace

TempFolder::TempFolder() : path_(*platform::create_temp_file("orvex-test-", "")) {
  // Only the file's unique name is wanted, so the file makes way for a folder.
  fs::remove(native(path_));
  fs::create_directory(native(path_));
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports instead of throwing, and an exception leaving a
  // destructor would end the test program.
  std::error_code ignored;
  fs::remove_all(native(path_), ignored);
}

Path TempFolder::path(std::string_view name) const {
  return platform::join_path(path_,
                             replace_all(name, "/", platform::path_separators().substr(0, 1)));
}

platform::UserFolders TempFolder::user_folders() const {
  return {.profile = path_,
          .config = path(".config"),
          .cache = path(".cache"),
          .data = path(".local/share")};
}

Path TempFolder::make_folder(std::string_view name) const {
  fs::create_directories(native(path(name)));
  return path(name);
}

Path TempFolder::write(std::string_view name, std::string_view content) const {
  return put(path(name), content, std::ios::trunc);
}

Path TempFolder::append(std::string_view name, std::string_view content) const {
  return put(path(name), content, std::ios::app);
}

std::string TempFolder::read(std::string_view name) const {
  const auto content = platform::read_file(path(name));
  return content ? *content : "";
}

bool TempFolder::exists(std::string_view name) const {
  return platform::entry_info(path(name)).has_value();
}

void TempFolder::remove(std::string_view name) const { fs::remove_all(native(path(name))); }

}  // namespace orvex::test
