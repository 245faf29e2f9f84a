#include "collector/background_scan.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "support/wait.h"

namespace orvex::test {
namespace {

/// Waits for its result. A scan that has started holds a copy of it.
struct Job {
  std::shared_future<int> result;
  std::shared_ptr<int> copies = std::make_shared<int>();

  int operator()() const { return result.get(); }
};

class Scan : public testing::Test {
 protected:
  /// Whether a scan starts. It lasts until `outcome` is set.
  bool starts(std::uint64_t steady_ms, bool outdated) {
    std::promise<int> next;
    const Job job{next.get_future()};
    scan.start_if_due({.steady_ms = steady_ms}, outdated, job);
    if (job.copies.use_count() == 1) return false;
    outcome = std::move(next);
    return true;
  }

  bool reports(int value) {
    outcome.set_value(value);
    return eventually([&] { return scan.latest() == value; });
  }

  std::promise<int> outcome;
  BackgroundScan<int> scan;
};

TEST_F(Scan, OneRunsAtATimeAndAgainAfterAMinuteOrAChange) {
  ASSERT_TRUE(starts(0, false));
  EXPECT_FALSE(starts(90'000, true));
  ASSERT_TRUE(reports(1));
  EXPECT_FALSE(starts(59'999, false));
  ASSERT_TRUE(starts(60'000, false));
  ASSERT_TRUE(reports(2));
  EXPECT_TRUE(starts(60'001, true));
  outcome.set_value(3);
}

TEST_F(Scan, AFailureKeepsTheLastFindsAndBlocksNothing) {
  ASSERT_TRUE(starts(0, true));
  ASSERT_TRUE(reports(1));
  scan.start_if_due({}, true, []() -> int { throw std::runtime_error("no memory"); });
  ASSERT_TRUE(eventually([&] { return scan.latest() == 1 && starts(0, true); }));
  EXPECT_TRUE(reports(2));
}

}  // namespace
}  // namespace orvex::test
