#include "io/line_reader.h"

#include <algorithm>

#include "base/text.h"
#include "io/read_ahead.h"

namespace orvex {
namespace {

/// Small enough to stay in the processor's cache between the read and the parse.
constexpr std::size_t CHUNK_BYTES = 128 << 10;
constexpr std::size_t ANCHOR_BYTES = 256;
constexpr auto NPOS = std::string_view::npos;

/// A part of a file in memory, with the padding that the JSON parser needs.
class Window {
 public:
  explicit Window(const platform::File& file) : file_(file) {}

  /// Up to `size` bytes from `offset`, within the size that the file had when it was opened;
  /// none after an error.
  std::string_view load(std::uint64_t offset, std::uint64_t size) {
    size = std::min(size, file_.info().size - std::min(offset, file_.info().size));
    if (buffer_.size() < size + json::PADDING) buffer_.resize(size + json::PADDING);
    const auto count = file_.read_at(offset, {buffer_.data(), size});
    return {buffer_.data(), count ? *count : 0};
  }

 private:
  const platform::File& file_;
  std::string buffer_;
};

}  // namespace

/// One run to the end of the file. Its buffers go with it, so a huge line leaves nothing behind.
class LineReader::Pass {
 public:
  Pass(LineReader& reader, const platform::File& file, const OnRecord& on_record)
      : reader_(reader), file_(file), window_(file), on_record_(on_record) {}

  void run() {
    ReadAhead ahead(file_, reader_.offset_);
    while (const LineBatch* batch = ahead.next()) {
      read_until(batch->begin);
      if (reader_.offset_ == batch->begin) take(*batch);
    }
    read_until(file_.info().size);
    const std::uint64_t anchor_size = std::min<std::uint64_t>(reader_.offset_, ANCHOR_BYTES);
    reader_.anchor_ = window_.load(reader_.offset_ - anchor_size, anchor_size);
  }

 private:
  void take(const LineBatch& batch) {
    for (const json::Value line : batch.lines.items()) {
      if (line.is_object()) on_record_(line);
    }
    reader_.offset_ = batch.end;
  }

  /// `limit` is the start of a line or the end of the file.
  void read_until(std::uint64_t limit) {
    while (reader_.offset_ < limit) {
      const std::uint64_t before = reader_.offset_;
      if (reader_.position_ == Position::LineStart) {
        read_lines(std::min<std::uint64_t>(limit - before, CHUNK_BYTES));
      } else {
        skip_rest_of_line();
      }
      if (reader_.offset_ == before) return;
    }
  }

  void read_lines(std::uint64_t size) {
    std::string_view rest = window_.load(reader_.offset_, size);
    auto end = rest.find('\n');
    if (end == NPOS) return read_long_or_last_line();
    for (; end != NPOS; end = rest.find('\n')) {
      deliver(rest.substr(0, end));
      rest.remove_prefix(end + 1);
      reader_.offset_ += end + 1;
    }
  }

  /// Measures the line first, so that it is loaded only when it is short enough to be parsed.
  void read_long_or_last_line() {
    const std::uint64_t end = line_end(reader_.offset_);
    const std::uint64_t size = end - reader_.offset_;
    if (size > MAX_LINE_BYTES) return move_to(end, Position::InsideSkippedLine);

    const std::string_view line = window_.load(reader_.offset_, size + 1);
    if (line.ends_with('\n')) {
      deliver(line.substr(0, line.size() - 1));
      reader_.offset_ += line.size();
    } else if (deliver(line)) {
      move_to(reader_.offset_ + line.size(), Position::AfterUnterminatedRecord);
    }
    // Otherwise the agent is still writing the line, and the next pass tries it again.
  }

  void skip_rest_of_line() {
    reader_.offset_ = line_end(reader_.offset_);
    if (window_.load(reader_.offset_, 1) == "\n") move_to(reader_.offset_ + 1, Position::LineStart);
  }

  /// The offset of the next line feed, or of the end of what can be read.
  std::uint64_t line_end(std::uint64_t offset) {
    while (true) {
      const std::string_view chunk = window_.load(offset, CHUNK_BYTES);
      if (const auto end = chunk.find('\n'); end != NPOS) return offset + end;
      if (chunk.empty()) return offset;
      offset += chunk.size();
    }
  }

  bool deliver(std::string_view line) {
    const json::Value record = parser_.parse_padded(trim(line));
    if (!record.is_object()) return false;
    on_record_(record);
    return true;
  }

  void move_to(std::uint64_t offset, Position position) {
    reader_.offset_ = offset;
    reader_.position_ = position;
  }

  LineReader& reader_;
  const platform::File& file_;
  Window window_;
  json::Parser parser_;
  const OnRecord& on_record_;
};

bool LineReader::can_continue(const platform::File& file) const {
  const platform::FileInfo& info = file.info();
  if (!seen_ || info.identity != seen_->identity || info.size <= seen_->size) return false;
  Window window(file);
  const std::string_view around = window.load(offset_ - anchor_.size(), anchor_.size() + 1);
  if (!around.starts_with(anchor_)) return false;
  // A record taken before its line had ended stands only if nothing was added to that line.
  return position_ != Position::AfterUnterminatedRecord || around.ends_with('\n');
}

void LineReader::read(const platform::File& file, const OnRecord& on_record) {
  Pass(*this, file, on_record).run();
  seen_ = file.info();
}

void read_first_record(const Path& path, const LineReader::OnRecord& on_record) {
  const auto file = platform::File::open(path);
  if (!file) return;
  Window window(*file);
  for (std::size_t size = 4096; size <= MAX_LINE_BYTES; size *= 2) {
    const std::string_view start = window.load(0, size);
    const auto end = start.find('\n');
    if (end == NPOS && start.size() == size) continue;
    json::Parser parser;
    const json::Value record = parser.parse_padded(trim(start.substr(0, end)));
    if (record.is_object()) on_record(record);
    return;
  }
}

}  // namespace orvex
