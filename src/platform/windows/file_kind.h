#pragma once

#include "platform/files.h"
#include "platform/windows/win32.h"

namespace orvex::platform {

/// Symbolic links and junctions are links. Other reparse points, such as files kept in the cloud,
/// stand for no other name and are what they seem.
inline FileKind kind_of(DWORD attributes, DWORD reparse_tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparse_tag)) {
    return FileKind::Link;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder : FileKind::Regular;
}

}  // namespace orvex::platform
