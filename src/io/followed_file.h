#pragma once

#include "io/line_reader.h"

namespace orvex {

/// A JSON Lines file condensed by a `Fold`, which has
///
///     void apply(json::Value record);  // one line's object, in file order
///     void end_pass();                 // makes its result ready to be read
///
/// The fold keeps its whole working state, so a grown file is continued and gives what a read
/// from the first byte would. A replaced, cut or rewritten file is read anew by a fresh fold.
template <class Fold>
class FollowedFile {
 public:
  /// Catches up with the file. False, with the fold as it was, when the file cannot be read.
  bool update(const Path& path) {
    const auto info = platform::file_info(path);
    if (!info || info->kind != platform::FileKind::Regular) return false;
    if (reader_.is_current(*info)) return true;

    const auto file = platform::File::open(path);
    if (!file) return false;
    if (!reader_.can_continue(*file)) *this = {};
    reader_.read(*file, [this](json::Value record) { fold_.apply(record); });
    fold_.end_pass();
    return true;
  }

  const Fold& fold() const { return fold_; }
  std::uint64_t modified_ms() const { return reader_.modified_ms(); }

 private:
  LineReader reader_;
  Fold fold_;
};

}  // namespace orvex
