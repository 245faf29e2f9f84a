#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <vector>

namespace orvex {

void for_each_in_parallel(std::size_t count, std::size_t threads,
                          const std::function<void(std::size_t index)>& work) {
  std::atomic<std::size_t> taken = 0;
  const auto work_through = [&] {
    for (std::size_t index = taken++; index < count; index = taken++) work(index);
  };
  // A helper that gets no thread runs in `get`, and finds nothing left to do.
  std::vector<std::future<void>> helpers;
  while (helpers.size() + 1 < std::min(count, threads)) helpers.push_back(std::async(work_through));
  work_through();
  for (std::future<void>& helper : helpers) helper.get();
}

}  // namespace orvex
