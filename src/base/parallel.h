#pragma once

#include <cstddef>
#include <functional>

namespace orvex {

/// Calls `work` with each index below `count` and returns when all calls have. The calls are
/// spread over at most `threads` threads, this one included.
void for_each_in_parallel(std::size_t count, std::size_t threads,
                          const std::function<void(std::size_t index)>& work);

}  // namespace orvex
