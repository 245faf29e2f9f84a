#include "io/read_ahead.h"

#include <algorithm>
#include <thread>

namespace orvex {
namespace {

constexpr std::size_t BLOCK_BYTES = 1 << 20;
constexpr std::uint64_t WORTHWHILE_BYTES = 8 * BLOCK_BYTES;
constexpr unsigned MAX_SLOTS = 5;

/// Where the string that begins after `from` ends, or npos. Only an odd run of backslashes
/// escapes a quote.
std::size_t string_end(std::string_view line, std::size_t from) {
  for (std::size_t at = line.find('"', from); at != std::string_view::npos;
       at = line.find('"', at + 1)) {
    std::size_t backslashes = 0;
    while (at - backslashes > from && line[at - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
  return std::string_view::npos;
}

/// Whether a line closes each string and bracket that it opens. In an array that parses, the line
/// feed after such a line lies between two items: two broken lines could otherwise make one item.
bool closes_what_it_opens(std::string_view line) {
  int depth = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char next = line[at];
    if (next == '"') {
      at = string_end(line, at + 1);
      if (at == std::string_view::npos) return false;
    }
    if (next == '{' || next == '[') ++depth;
    if (next == '}' || next == ']') --depth;
  }
  return depth == 0;
}

std::size_t slot_count(const platform::File& file, std::uint64_t offset) {
  if (offset + WORTHWHILE_BYTES > file.info().size) return 0;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores < 2 ? 0 : std::min(cores + 1, MAX_SLOTS);
}

}  // namespace

ReadAhead::ReadAhead(const platform::File& file, std::uint64_t offset)
    : file_(file), next_block_offset_(offset), slots_(slot_count(file, offset)) {
  for (Slot& slot : slots_) start(slot);
}

const LineBatch* ReadAhead::next() {
  while (!slots_.empty()) {
    if (taken_ > 0) start(slots_[(taken_ - 1) % slots_.size()]);
    Slot& slot = slots_[taken_++ % slots_.size()];
    if (!slot.parsed.valid()) break;
    if (slot.parsed.get()) return &slot.batch;
  }
  return nullptr;
}

void ReadAhead::start(Slot& slot) {
  const std::uint64_t offset = next_block_offset_;
  if (offset + BLOCK_BYTES > file_.info().size) return;
  next_block_offset_ += BLOCK_BYTES;
  // When no thread can be started, this runs the work in `get` instead.
  slot.parsed = std::async([this, &slot, offset] { return slot.parse_block(file_, offset); });
}

/// The line feeds become the brackets and commas of one array, so that one parse holds all lines.
bool ReadAhead::Slot::parse_block(const platform::File& file, std::uint64_t offset) {
  buffer.resize(BLOCK_BYTES + json::PADDING);
  const auto size = file.read_at(offset, {buffer.data(), BLOCK_BYTES});
  const std::string_view block(buffer.data(), size ? *size : 0);
  const std::size_t first = block.find('\n');
  const std::size_t last = block.rfind('\n');
  if (first == last) return false;

  std::size_t line_count = 0;
  for (std::size_t at = first; at != last;) {
    const std::size_t end = block.find('\n', at + 1);
    if (!closes_what_it_opens(block.substr(at + 1, end - at - 1))) return false;
    buffer[at] = line_count++ == 0 ? '[' : ',';
    at = end;
  }
  buffer[last] = ']';
  // Texts of one size let the parser keep its buffers, so the rest is blanked and not cut off.
  buffer.replace(0, first, first, ' ');
  buffer.replace(last + 1, block.size() - last - 1, block.size() - last - 1, ' ');
  batch = {offset + first + 1, offset + last + 1, parser.parse_padded(block)};

  // A line of two values makes one item too many.
  std::size_t item_count = 0;
  for (auto items = batch.lines.items(); !items.empty(); ++items) ++item_count;
  return item_count == line_count;
}

}  // namespace orvex
