#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "io/json.h"
#include "platform/files.h"

namespace orvex {

/// A run of whole lines that is already parsed.
struct LineBatch {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  /// An array with one item for each line.
  json::Value lines;
};

/// Parses the blocks of a large JSON Lines file on other cores, ahead of its reader. It takes
/// only the easy part: a line that crosses into the next block, and any block with a bad line, is
/// left to the reader.
class ReadAhead {
 public:
  /// Does nothing when little of the file lies after `offset`.
  ReadAhead(const platform::File& file, std::uint64_t offset);

  /// The batches in file order, each valid until the next call; null after the last.
  const LineBatch* next();

 private:
  struct Slot {
    std::string buffer;
    json::Parser parser;
    LineBatch batch;
    /// Declared last, so that its thread has ended before the rest is destroyed.
    std::future<bool> parsed;

    bool parse_block(const platform::File& file, std::uint64_t offset);
  };

  void start(Slot& slot);

  const platform::File& file_;
  std::uint64_t next_block_offset_;
  /// Used in turns.
  std::vector<Slot> slots_;
  std::size_t taken_ = 0;
};

}  // namespace orvex
