#include "collector/detached_reads.h"

#include <gtest/gtest.h>

#include <future>

namespace orvex::test {
namespace {

TEST(DetachedReads, BlockedReadsOfOneTickShareOneWait) {
  using Clock = std::chrono::steady_clock;
  using Reads = DetachedReads<int, int>;
  Reads reads;
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  const auto blocked = [released] {
    released.wait();
    return 7;
  };
  const Clock::time_point start = Clock::now();
  for (int key = 0; key < 3; ++key) EXPECT_EQ(reads.get(key, true, blocked), 0);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, Reads::PATIENCE);
  EXPECT_LT(waited, 2 * Reads::PATIENCE);
  release.set_value();
  reads.end_tick();
}

}  // namespace
}  // namespace orvex::test
