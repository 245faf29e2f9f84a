#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include "app/config.h"
#include "app/summary_cache.h"
#include "collector/rate_limits.h"
#include "platform/files.h"
#include "support/linux/machine.h"
#include "support/temp_folder.h"

namespace orvex {
namespace {

using Action = std::function<void()>;

/// What a write left beside its file, apart from the lock that title saves share.
std::size_t leftovers(const Path& folder, const std::string& name) {
  return std::ranges::count_if(platform::list_folder(folder), [&](const auto& entry) {
    return entry.name != name && entry.name != "summaries.lock";
  });
}

void with_a_full_disk(const Path& /*folder*/, const Action& action) {
  rlimit usual{};
  ::getrlimit(RLIMIT_FSIZE, &usual);
  const rlimit tiny{4, usual.rlim_max};
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  action();
  ::setrlimit(RLIMIT_FSIZE, &usual);
  std::signal(SIGXFSZ, handler);
}

void with_a_read_only_folder(const Path& folder, const Action& action) {
  constexpr uid_t nobody = 65534;
  const uid_t user = ::geteuid();
  ::chmod(folder.c_str(), 0555);
  ASSERT_EQ(::seteuid(user == 0 ? nobody : user), 0);
  action();
  ASSERT_EQ(::seteuid(user), 0);
  ::chmod(folder.c_str(), 0755);
}

TEST(FailedWrites, LeaveTheOldFileWholeAndNothingBesideIt) {
  // Root meets a read-only folder only as another user.
  if (::geteuid() == 0) {
    if (const auto missing = test::cannot_run_as(65534)) GTEST_SKIP() << *missing;
  }
  const test::TempFolder home;
  const Path folder = home.path("orvex");
  const std::vector<std::pair<std::string, Action>> writes = {
      {"config.toml", [&] { (void)config_save_panels({.config = home.path()}, {}); }},
      {"summaries.json", [&] { SummaryCache::load(folder); }},
      {"summaries.json", [&] { SummaryCache::load(folder).store("id", "A title"); }},
      {"quota.json",
       [&] { write_codex_rate_limit_cache(folder + "/quota.json", {.five_hour_pct = 1}); }}};
  const std::string old = R"({"kept":"A title","purged":"Cut…"})";

  for (const auto& [name, write] : writes) {
    home.remove("orvex");
    home.write("orvex/" + name, old);
    for (const auto obstacle : {with_a_full_disk, with_a_read_only_folder}) {
      obstacle(folder, write);
      EXPECT_EQ(home.read("orvex/" + name), old) << name;
      EXPECT_EQ(leftovers(folder, name), 0U) << name;
    }
    write();
    EXPECT_NE(home.read("orvex/" + name), old) << "unhindered, it does write " << name;
  }
}

}  // namespace
}  // namespace orvex
