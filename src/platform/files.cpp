/*
 * Builds whole-folder and whole-file operations from the per-system primitives. Listing gathers
 * what `visit_folder` hands out, reading goes through one open `File`, and folder creation climbs
 * to an existing ancestor before it makes anything.
 */
#include "platform/files.h"

#include "platform/path.h"

namespace orvex::platform {

bool is_folder(const Path& path) {
  const auto info = file_info(path);
  return info && info->kind == FileKind::Folder;
}

std::vector<FolderEntry> list_folder(const Path& folder) {
  std::vector<FolderEntry> entries;
  visit_folder(folder, [&](const FolderEntry& entry) { entries.push_back(entry); });
  return entries;
}

Result<std::string> read_file(const Path& path, std::uint64_t max_size) {
  const auto file = File::open(path);
  if (!file) return file.error();
  // The size is the one taken at opening; a file of exactly `max_size` bytes still passes.
  if (file->info().size > max_size) return Error{.text = "file too large", .overflowed = true};
  std::string content(file->info().size, '\0');
  const auto count = file->read_at(0, content);
  if (!count) return count.error();
  // A file that shrank after opening yields fewer bytes than its size.
  content.resize(*count);
  return content;
}

Result<> create_folders(const Path& folder) {
  if (is_folder(folder)) return {};
  // Comparing with `folder` ends the recursion at a path that is its own parent.
  if (const auto parent = parent_path(folder); parent && *parent != folder) {
    if (auto created = create_folders(*parent); !created) return created;
  }
  const Result<> created = create_folder(folder);
  // Another program may have been quicker.
  return is_folder(folder) ? Result<>() : created;
}

Result<> create_private_folder(const Path& folder) {
  Result<> created = create_folders(folder);
  if (created) make_private(folder);
  return created;
}

}  // namespace orvex::platform
