#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "io/json.h"
#include "platform/files.h"

namespace orvex {

/// A longer line, not counting its line feed, is skipped without being held in memory.
inline constexpr std::size_t MAX_LINE_BYTES = 10 << 20;

/// Reads a growing JSON Lines file in passes that together give exactly the records of one read
/// from the first byte. A line that is no JSON object costs only itself.
class LineReader {
 public:
  using OnRecord = std::function<void(json::Value record)>;

  /// Whether the file is as the last pass left it.
  bool is_current(const platform::FileInfo& info) const { return seen_ == info; }
  /// When the file was last written, as of the last pass.
  std::uint64_t modified_ms() const { return seen_ ? seen_->mtime_ms() : 0; }
  /// Whether the file is the one read so far, with nothing but bytes added.
  bool can_continue(const platform::File& file) const;
  /// Hands over each record after those of earlier passes.
  void read(const platform::File& file, const OnRecord& on_record);

 private:
  class Pass;

  /// What the bytes at `offset_` belong to.
  enum class Position : std::uint8_t { LineStart, AfterUnterminatedRecord, InsideSkippedLine };

  std::optional<platform::FileInfo> seen_;
  std::uint64_t offset_ = 0;
  Position position_ = Position::LineStart;
  /// The last bytes before `offset_`, by which a file rewritten in place is noticed.
  std::string anchor_;
};

/// Hands over the file's first line if it is a record, and reads little more than that.
void read_first_record(const Path& path, const LineReader::OnRecord& on_record);

}  // namespace orvex
