#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "collector/background_scan.h"
#include "collector/codex/quota.h"
#include "collector/codex/rollout_store.h"
#include "collector/codex/served_processes.h"
#include "collector/codex/session.h"
#include "collector/codex/today_folder.h"
#include "collector/collector.h"
#include "collector/pairing.h"
#include "platform/environment.h"

namespace orvex {

/// A Codex Desktop session is listed until its rollout has been silent for this long.
inline constexpr std::uint64_t DESKTOP_MAX_AGE_SECS = 1800;

/// Reads the sessions of Codex terminals and of Codex Desktop, and their quota, from rollouts.
class CodexCollector : public Collector {
 public:
  explicit CodexCollector(const platform::UserFolders& folders);

  std::vector<AgentSession> collect(const ProcessSnapshot& snapshot) override;
  std::optional<RateLimitInfo> rate_limit() const override { return quota_.current(); }

 private:
  struct Tick;

  void find_rollouts(Tick& tick);
  void find_terminals(Tick& tick);
  void find_today(Tick& tick);
  std::vector<Rollout*> find_remembered(const std::vector<Terminal>& terminals,
                                        const ProcessSnapshot& snapshot);
  void add_cli_sessions(Tick& tick);
  void add_cli_session(Tick& tick, Rollout& rollout, const Terminal& terminal,
                       const RecordedSession& recorded);
  void add_turns_without_terminal(Tick& tick);
  void add_desktop_sessions(Tick& tick);
  AgentSession& add_served_session(Tick& tick, Rollout& rollout);
  AgentSession& add_session(Tick& tick, Rollout& rollout, CodexProcessRef process);
  void harvest_quota(const Tick& tick);

  Path sessions_dir_;
  std::string config_root_;
  RolloutStore rollouts_;
  TodayFolder today_;
  /// The terminals that held no rollout at the last tick, by pid, start and folder.
  std::set<std::tuple<Pid, std::uint64_t, std::optional<Path>>> holding_nothing_;
  SessionPairs pairs_;
  /// The rollouts of the sessions that are paired or named on a command line, which need not be
  /// today's. By id.
  std::map<std::string, Path> remembered_;
  ServedProcesses served_processes_;
  CodexQuota quota_;
  /// Finds the recent rollouts of earlier days, in a tree that grows with every session.
  BackgroundScan<std::vector<Path>> tree_scan_;
  /// Finds the rollouts of the sessions named on command lines, in the same tree.
  BackgroundScan<std::map<std::string, Path>> id_search_;
  bool has_collected_ = false;
};

}  // namespace orvex
