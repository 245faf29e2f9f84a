#include "collector/codex/pairing.h"

#include <algorithm>
#include <utility>

#include "base/numbers.h"
#include "platform/path.h"

namespace orvex {
namespace {

/// A session may still be written to for this long after its terminal has left it.
constexpr std::uint64_t WIND_DOWN_MS = 10'000;

using Rollouts = std::vector<Rollout*>;
/// The last to start comes first.
using Candidates = std::vector<CodexCandidate*>;

std::uint64_t begun_ms(Rollout& rollout) { return rollout.state().started_at_ms; }

bool in_same_folder(const CodexCandidate& candidate, Rollout& rollout) {
  return candidate.working_folder &&
         std::ranges::equal(platform::path_components(*candidate.working_folder),
                            platform::path_components(rollout.state().cwd),
                            platform::same_component);
}

/// Begun in one folder by one kind of program.
bool is_alike(Rollout& a, Rollout& b) {
  return a.state().cwd == b.state().cwd && a.state().originator == b.state().originator;
}

bool could_own(const CodexCandidate& candidate, Rollout& rollout) {
  if (rollout.claimed || rollout.modified_ms() < candidate.started_at_ms) return false;
  const RolloutState& state = rollout.state();
  return !state.session_id.empty() && !state.is_desktop() && state.source != "mcp" &&
         state.source != "subagent" && (state.source != "exec" || candidate.exec_mode);
}

void give(CodexCandidate& candidate, Rollout& rollout) {
  candidate.rollout = &rollout;
  rollout.claimed = true;
}

/// A process also holds the rollouts of its subagents, and for a moment the one it has just left.
void take_held(CodexCandidate& candidate) {
  const auto rank = [](Rollout* rollout) {
    return std::pair(rollout->state().source != "subagent", begun_ms(*rollout));
  };
  for (Rollout* rollout : candidate.held) {
    if (std::exchange(rollout->claimed, true) || rollout->state().session_id.empty()) continue;
    if (candidate.rollout == nullptr || rank(rollout) > rank(candidate.rollout)) {
      candidate.rollout = rollout;
    }
  }
}

/// Keeps an idle neighbour from taking over the session of a terminal that was seen to end.
bool is_abandoned(const Rollout& rollout, const Candidates& candidates) {
  return rollout.terminal != 0 && rollout.modified_ms() < rollout.paired_at_ms + WIND_DOWN_MS &&
         std::ranges::none_of(candidates, [&](const CodexCandidate* candidate) {
           return candidate->pid == rollout.terminal ||
                  (candidate->resumes && rollout.modified_ms() >= candidate->started_at_ms &&
                   candidate->started_at_ms > rollout.paired_at_ms);
         });
}

/// Those that any of the candidates could own, the last to be begun first.
Rollouts free_rollouts(Rollouts rollouts, const Candidates& candidates) {
  std::erase_if(rollouts, [&](Rollout* rollout) {
    const auto may_own = [&](const CodexCandidate* each) { return could_own(*each, *rollout); };
    return is_abandoned(*rollout, candidates) || std::ranges::none_of(candidates, may_own);
  });
  std::ranges::stable_sort(rollouts, std::greater(), [](Rollout* rollout) {
    return std::pair(begun_ms(*rollout), rollout->modified_ms());
  });
  return rollouts;
}

/// Gives each candidate that has no rollout the first that fits.
template <class Fits>
void fill(const Candidates& candidates, const Rollouts& rollouts, Fits fits) {
  for (CodexCandidate* candidate : candidates) {
    if (candidate->rollout != nullptr) continue;
    const auto found = std::ranges::find_if(rollouts, [&](Rollout* rollout) {
      return could_own(*candidate, *rollout) && fits(*candidate, *rollout);
    });
    if (found != rollouts.end()) give(*candidate, **found);
  }
}

/// Hands a spare rollout, in use from `since_ms` on, to the terminal that has moved on to it: of
/// those in its folder whose rollout has been silent since, the one that was used last.
void hand_on(const Candidates& candidates, Rollout& spare, std::uint64_t since_ms) {
  CodexCandidate* heir = nullptr;
  for (CodexCandidate* candidate : candidates) {
    Rollout* current = candidate->rollout;
    if (current == nullptr || current->modified_ms() >= since_ms) continue;
    if (!could_own(*candidate, spare) || !is_alike(*current, spare)) continue;
    if (heir == nullptr || current->modified_ms() > heir->rollout->modified_ms()) heir = candidate;
  }
  if (heir != nullptr) give(*heir, spare);
}

/// A terminal begins a session as it starts, though the file appears only with a prompt.
void pair_first_sessions(const Candidates& candidates, const Rollouts& oldest_first) {
  fill(candidates, oldest_first, [](const CodexCandidate& candidate, Rollout& rollout) {
    return !candidate.resumes && in_same_folder(candidate, rollout) &&
           begun_ms(rollout) >= candidate.started_at_ms;
  });
  // Of terminals that started together, the later one has just taken the earlier session.
  for (auto later = candidates.begin(); later != candidates.end(); ++later) {
    for (auto earlier = later + 1; earlier != candidates.end(); ++earlier) {
      Rollout*& own = (*later)->rollout;
      Rollout*& other = (*earlier)->rollout;
      if (own == nullptr || other == nullptr || !is_alike(*own, *other)) continue;
      if (begun_ms(*own) < begun_ms(*other)) std::swap(own, other);
    }
  }
}

void pair_by_folder(const Candidates& candidates, const Rollouts& rollouts) {
  Rollouts oldest_first = rollouts;
  std::ranges::stable_sort(oldest_first, {}, [](Rollout* rollout) { return begun_ms(*rollout); });

  pair_first_sessions(candidates, oldest_first);
  fill(candidates, rollouts, [](const CodexCandidate& candidate, Rollout& rollout) {
    return candidate.resumes && in_same_folder(candidate, rollout) &&
           begun_ms(rollout) < candidate.started_at_ms;
  });
  // Sessions that "/new" began later.
  for (Rollout* spare : oldest_first) hand_on(candidates, *spare, begun_ms(*spare));

  // Sessions that "/resume" went back to.
  fill(candidates, rollouts, in_same_folder);
  for (Rollout* spare : oldest_first) {
    hand_on(candidates, *spare, saturating_sub(spare->modified_ms(), WIND_DOWN_MS));
  }
}

}  // namespace

void pair_rollouts(std::vector<CodexCandidate>& candidates, const Rollouts& today,
                   const Rollouts& served, const Now& now) {
  Candidates unpaired;
  for (CodexCandidate& candidate : candidates) {
    take_held(candidate);
    if (candidate.rollout == nullptr) unpaired.push_back(&candidate);
  }
  std::ranges::sort(unpaired, std::greater(), [](const CodexCandidate* candidate) {
    return std::pair(candidate->started_at_ms, candidate->pid);
  });

  Rollouts all = today;
  all.insert(all.end(), served.begin(), served.end());
  pair_by_folder(unpaired, free_rollouts(all, unpaired));
  fill(unpaired, free_rollouts(today, unpaired), [](const auto&, const auto&) { return true; });

  for (const CodexCandidate& candidate : candidates) {
    if (candidate.rollout == nullptr) continue;
    candidate.rollout->terminal = candidate.pid;
    candidate.rollout->paired_at_ms = now.unix_ms;
  }
}

}  // namespace orvex
