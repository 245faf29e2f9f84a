#include "collector/pairing.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"
#include "collector/command_line.h"

namespace orvex {
namespace {

using Session = RecordedSession;

/// Agents record a path with either separator, one of Windows in either case, and any path as text,
/// in which a byte that is not UTF-8 has become U+FFFD. The root comes first and stays, so that a
/// relative word, such as one of a prompt, is no folder at the top.
std::vector<std::string> folder_key(std::string_view path) {
  const std::string valid = to_valid_utf8(path);
  const std::string text =
      valid.starts_with('/') ? valid : ascii_lower(replace_all(valid, "\\", "/"));
  std::string_view rest = text;
  const std::size_t root_size = rest.starts_with('/') ? 1 : rest.find(':') == 1 ? 2 : 0;
  std::vector<std::string> names{std::string(rest.substr(0, root_size))};
  rest.remove_prefix(root_size);
  for (const std::string_view name : split(rest, '/')) {
    if (name == ".." && names.size() > 1) names.pop_back();
    if (name != ".." && name != "." && !name.empty()) names.emplace_back(name);
  }
  return names;
}

/// Whether a word of the command line, or an option's value, is the folder. Not a part of a word,
/// for one folder's path can begin another's.
bool names_folder(const std::string& command, const Path& folder) {
  const std::vector<std::string> key = folder_key(folder);
  return std::ranges::any_of(split_command_line(command), [&](std::string_view word) {
    if (word.starts_with('-')) word.remove_prefix(std::min(word.size(), word.find('=') + 1));
    return !word.empty() && folder_key(word) == key;
  });
}

bool is_in_folder(AgentCli agent, const Terminal& terminal, const Session& session) {
  if (agent == AgentCli::OpenCode && session.folder.size() <= 1) return false;
  if (terminal.folder) return folder_key(*terminal.folder) == folder_key(session.folder);
  return agent == AgentCli::Codex || names_folder(terminal.command, session.folder);
}

/// Only one in exec mode runs an exec session, and it runs an interactive one only when told to
/// resume it. One told not to use the daemon has no session that the daemon serves.
bool is_of_its_kind(const Terminal& terminal, const Session& session) {
  const bool kind_fits =
      terminal.exec_mode ? terminal.resumes || !session.interactive : !session.exec_mode;
  return kind_fits && !(terminal.without_daemon && session.served);
}

/// It was running when the session began, or was started for an earlier one.
bool is_likely_origin(const Terminal& terminal, const Session& session) {
  return terminal.resumes || terminal.started_at_ms <= session.begun_ms;
}

/// Whether a terminal that could own both sessions is rather at `next` than at `current`.
bool supersedes(const Session& next, const Session& current) {
  const bool is_later = current.written_ms < next.used_ms;
  if (!current.turn_running && !next.turn_running) return is_later;
  if (!current.served) return next.turn_running && (is_later || !current.turn_running);
  // The daemon also runs the turns of ended neighbours, which began after the terminal's own.
  if (next.begun_ms < current.begun_ms) return next.turn_running || next.used_ms > current.used_ms;
  return is_later && !current.turn_running;
}

enum class Evidence : std::uint8_t { None, Held, Named, Kept, Began, TookUp, LastResort };

/// A terminal, and the session that it has been given so far.
struct Seat {
  const Terminal* terminal;
  const Session* session = nullptr;
  Evidence evidence = Evidence::None;

  bool is_named() const {
    return evidence == Evidence::Held || (session != nullptr && session->id == terminal->named_id);
  }

  /// The daemon has let go of its session, and serves that one.
  bool was_dropped_for(const Session& other) const {
    return session != nullptr && !session->served && other.served;
  }

  /// Whether it has no session, or seems to have moved on from it to that one.
  bool is_open_to(const Session& other) const {
    if (session == nullptr) return true;
    if (evidence == Evidence::Held) return false;
    if (evidence == Evidence::Named && (session->served || !other.turn_running)) {
      return was_dropped_for(other);
    }
    const auto standing = [&](const Session& each) {
      return std::pair(each.served, each.served && is_likely_origin(*terminal, each));
    };
    if (standing(other) != standing(*session)) return standing(other) > standing(*session);
    return supersedes(other, *session);
  }

  /// Of the seats that are open to a session, the one with the highest claim gets it: known to be
  /// in its folder, running when it began, without a session, silent since it began, active last.
  auto claim_to(const Session& other) const {
    const bool is_empty = session == nullptr;
    const std::uint64_t last_active_ms = is_empty ? terminal->started_at_ms : session->written_ms;
    return std::tuple(terminal->folder.has_value(), is_likely_origin(*terminal, other),
                      was_dropped_for(other), is_empty, !is_named(),
                      last_active_ms < other.begun_ms, last_active_ms);
  }
};

class Pairing {
 public:
  Pairing(AgentCli agent, const std::vector<Terminal>& terminals,
          const std::vector<Session>& sessions, const SessionPairs& previous)
      : agent_(agent), previous_(previous) {
    for (const Terminal& terminal : terminals) seats_.push_back({&terminal});
    for (const Session& session : sessions) sessions_.push_back(&session);
    std::ranges::stable_sort(seats_, {}, [](const Seat& s) { return s.terminal->started_at_ms; });
    std::ranges::stable_sort(sessions_, {}, &Session::begun_ms);
  }

  SessionPairs run(const Now& now) {
    for (Seat& seat : seats_) give(seat, find(seat.terminal->held_id), Evidence::Held);
    for (Seat& seat : seats_) {
      if (kept_by(seat) == nullptr) give(seat, find(seat.terminal->named_id), Evidence::Named);
    }
    for (Seat& seat : seats_) give(seat, kept_by(seat), Evidence::Kept);
    for (const Session* session : sessions_) offer(*session);
    for (Seat& seat : seats_) give(seat, last_resort(*seat.terminal), Evidence::LastResort);
    put_in_order_of_starting(Evidence::Began);
    put_in_order_of_starting(Evidence::LastResort);
    return result(now);
  }

 private:
  const Session* find(const std::string& id) const {
    const auto found = std::ranges::find(sessions_, id, &Session::id);
    return found == sessions_.end() ? nullptr : *found;
  }

  SessionPair before(const Session& session) const {
    const auto found = previous_.find(session.id);
    return found == previous_.end() ? SessionPair{} : found->second;
  }

  bool is_free(const Session* session) const {
    return std::ranges::count(seats_, session, &Seat::session) == 0;
  }

  /// What a terminal says of itself holds, and a kept pair was admitted when it was made.
  bool admits(const Terminal& terminal, const Session& session, Evidence evidence) const {
    if (evidence == Evidence::Held || evidence == Evidence::Named || evidence == Evidence::Kept) {
      return true;
    }
    return evidence == Evidence::LastResort ? may_have_open(terminal, session)
                                            : could_own(agent_, terminal, session);
  }

  /// Every pair is made here, so that no step gives a terminal a session that it could not own.
  bool seat_at(Seat& seat, const Session* session, Evidence evidence) const {
    if (session == nullptr || !admits(*seat.terminal, *session, evidence)) return false;
    seat = {seat.terminal, session, evidence};
    return true;
  }

  /// Does nothing unless both are free.
  void give(Seat& seat, const Session* session, Evidence evidence) {
    if (seat.session == nullptr && session != nullptr && is_free(session)) {
      seat_at(seat, session, evidence);
    }
  }

  /// Swaps the two seats' sessions, unless either may not have the other's.
  void trade(Seat& one, Seat& other) const {
    const Seat first = one;
    const Seat second = other;
    if (!seat_at(one, second.session, second.evidence) ||
        !seat_at(other, first.session, first.evidence)) {
      one = first;
      other = second;
    }
  }

  const Session* kept_by(const Seat& seat) const {
    const auto found = std::ranges::find_if(previous_, [&](const auto& entry) {
      const SessionPair& pair = entry.second;
      return pair.is_kept && pair.pid == seat.terminal->pid &&
             pair.pid_started_at_ms == seat.terminal->started_at_ms;
    });
    return found == previous_.end() ? nullptr : find(found->first);
  }

  /// Only new use moves a session, so that of a terminal seen to end goes to no idle neighbour.
  void offer(const Session& session) {
    const SessionPair old = before(session);
    if (old.is_kept || !is_free(&session)) return;
    const bool in_new_use = !previous_.contains(session.id) || session.used_ms > old.used_ms;
    Seat* best = nullptr;
    for (Seat& seat : seats_) {
      if (!in_new_use && !seat.was_dropped_for(session)) continue;
      if (!could_own(agent_, *seat.terminal, session) || !seat.is_open_to(session)) continue;
      if (best == nullptr || seat.claim_to(session) >= best->claim_to(session)) best = &seat;
    }
    if (best == nullptr) return;
    const bool began = !best->session && best->terminal->started_at_ms <= session.begun_ms;
    seat_at(*best, &session, began ? Evidence::Began : Evidence::TookUp);
  }

  /// A session shows no sign of a terminal that has only opened it, except in the Codex daemon.
  bool may_have_open(const Terminal& terminal, const Session& session) const {
    const SessionPair old = before(session);
    const bool was_a_neighbours =
        old.pid != terminal.pid && old.paired_at_ms > terminal.started_at_ms;
    if (was_a_neighbours && !terminal.resumes) return false;
    if (!is_of_its_kind(terminal, session)) return false;
    if (agent_ == AgentCli::OpenCode) return is_in_folder(agent_, terminal, session);
    if (!session.served) return false;
    return (terminal.resumes && is_in_folder(agent_, terminal, session)) ||
           (terminal.roams && session.used_ms >= terminal.started_at_ms);
  }

  const Session* last_resort(const Terminal& terminal) const {
    const Session* newest = nullptr;
    for (const Session* session : sessions_) {
      if (!is_free(session) || !may_have_open(terminal, *session)) continue;
      if (newest == nullptr || session->written_ms > newest->written_ms) newest = session;
    }
    return newest;
  }

  /// Where the evidence fits either way, this order does not depend on who wrote last.
  void put_in_order_of_starting(Evidence evidence) {
    for (auto earlier = seats_.begin(); earlier != seats_.end(); ++earlier) {
      for (auto later = earlier + 1; later != seats_.end(); ++later) {
        if (earlier->evidence != evidence || later->evidence != evidence) continue;
        if (earlier->session->folder != later->session->folder) continue;
        if (earlier->terminal->resumes != later->terminal->resumes) continue;
        if (earlier->session->begun_ms > later->session->begun_ms) trade(*earlier, *later);
      }
    }
  }

  /// The session could as well be another terminal's.
  bool has_rival(const Seat& seat) const {
    return std::ranges::any_of(seats_, [&](const Seat& other) {
      if (&other == &seat || other.evidence == Evidence::Held) return false;
      // A command line does not tell whether its terminal has moved on since.
      return other.is_named() ? could_own(agent_, *other.terminal, *seat.session)
                              : is_in_folder(agent_, *other.terminal, *seat.session);
    });
  }

  /// The daemon serves a further session that could be this terminal's, of unknown past.
  bool has_alternative(const Seat& seat) const {
    return std::ranges::any_of(sessions_, [&](const Session* other) {
      return other->served && is_free(other) && before(*other).paired_at_ms == 0 &&
             could_own(agent_, *seat.terminal, *other);
    });
  }

  SessionPair pair_of(const Seat& seat, const Now& now) const {
    const SessionPair old = before(*seat.session);
    const bool rival = has_rival(seat) || !is_in_folder(agent_, *seat.terminal, *seat.session);
    const bool unused = old.used_ms == seat.session->used_ms;
    const bool had_rival =
        seat.evidence == Evidence::Kept ? old.had_rival && (unused || rival) : rival;
    return {.pid = seat.terminal->pid,
            .pid_started_at_ms = seat.terminal->started_at_ms,
            .is_guess = !seat.is_named() && (rival || had_rival || has_alternative(seat)),
            .had_rival = had_rival,
            .is_kept = seat.evidence != Evidence::LastResort,
            .paired_at_ms = now.unix_ms,
            .used_ms = seat.session->used_ms};
  }

  SessionPairs result(const Now& now) const {
    SessionPairs pairs;
    for (const Session* session : sessions_) {
      pairs[session->id] = {.paired_at_ms = before(*session).paired_at_ms,
                            .used_ms = session->used_ms};
    }
    for (const Seat& seat : seats_) {
      if (seat.session != nullptr) pairs[seat.session->id] = pair_of(seat, now);
    }
    return pairs;
  }

  AgentCli agent_;
  const SessionPairs& previous_;
  /// Both oldest first.
  std::vector<Seat> seats_;
  std::vector<const Session*> sessions_;
};

}  // namespace

bool could_own(AgentCli agent, const Terminal& terminal, const RecordedSession& session) {
  return session.used_ms >= terminal.started_at_ms && is_of_its_kind(terminal, session) &&
         is_in_folder(agent, terminal, session);
}

SessionPairs pair_sessions(AgentCli agent, const std::vector<Terminal>& terminals,
                           const std::vector<RecordedSession>& sessions,
                           const SessionPairs& previous, const Now& now) {
  return Pairing(agent, terminals, sessions, previous).run(now);
}

}  // namespace orvex
