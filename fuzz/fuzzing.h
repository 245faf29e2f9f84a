#pragma once

#include <string_view>
#include <vector>

#include "base/types.h"
#include "io/followed_file.h"
#include "model/session.h"

namespace orvex::fuzz {

/// Each fuzzer defines this.
void test_one(std::string_view input);

/// Aborts, so that the fuzzer keeps the input.
void require(bool condition, std::string_view claim);

/// Valid UTF-8 with nothing that disturbs a terminal.
void require_sanitised(std::string_view text);
/// Sanitised and free of credentials.
void require_clean(std::string_view text);
void require_clean(const std::vector<ChatMessage>& messages, const std::vector<ToolCall>& calls);

/// Makes the process's one scratch file, which lives in memory, hold these bytes.
Path scratch_file(std::string_view content);

/// The state that `Fold` reaches on the input, after checking that three passes reach the same.
template <class Fold>
auto read_whole_and_split(std::string_view input) {
  const std::size_t hash = std::hash<std::string_view>()(input);
  const std::size_t second_cut = hash % (input.size() + 1);
  const std::size_t first_cut = (hash >> 32) % (second_cut + 1);
  FollowedFile<Fold> split;
  for (const std::size_t size : {first_cut, second_cut, input.size()}) {
    split.update(scratch_file(input.substr(0, size)));
  }
  FollowedFile<Fold> whole;
  require(whole.update(scratch_file(input)), "the file is read");
  require(split.fold().state() == whole.fold().state(), "a split read equals a whole one");
  return whole.fold().state();
}

}  // namespace orvex::fuzz
