#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace orvex::test {

/// A throw-away folder. Relative names use "/"; missing parents are created.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  ~TempFolder();

  const Path& path() const { return path_; }
  Path path(std::string_view name) const;
  /// This folder as a user's home, with ".config" and ".cache" in it.
  platform::UserFolders user_folders() const;

  Path make_folder(std::string_view name) const;
  /// Writes in place, as an agent does.
  Path write(std::string_view name, std::string_view content) const;
  Path append(std::string_view name, std::string_view content) const;
  /// Empty when the file is missing.
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  void remove(std::string_view name) const;
  /// Of a file or a folder.
  void set_mtime(std::string_view name, std::uint64_t unix_ms) const;

 private:
  Path path_;
};

}  // namespace orvex::test
