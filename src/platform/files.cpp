#include "platform/files.h"

namespace orvex::platform {

bool is_folder(const Path& path) {
  const auto info = file_info(path);
  return info && info->kind == FileKind::Folder;
}

Result<std::string> read_file(const Path& path) {
  constexpr std::uint64_t max_size = 16 << 20;
  const auto file = File::open(path);
  if (!file) return file.error();
  if (file->info().size > max_size) return Error{"file too large"};
  std::string content(file->info().size, '\0');
  const auto count = file->read_at(0, content);
  if (!count) return count.error();
  content.resize(*count);
  return content;
}

}  // namespace orvex::platform
