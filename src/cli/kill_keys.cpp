#include "cli/kill_keys.h"

#include <fmt/core.h>

#include <algorithm>
#include <utility>

#include "base/numbers.h"
#include "ui/hit_test.h"

namespace orvex {
namespace {

/// Null also when the filter hides the selected session.
const AgentSession* killable_session(const App& app) {
  if (std::ranges::count(app.visible_sessions(), app.selected) == 0) return nullptr;
  const AgentSession& session = app.sessions[app.selected];
  const bool has_process =
      session.status != SessionStatus::Unknown && session.status != SessionStatus::Done;
  return has_process ? &session : nullptr;
}

/// Whether the selected session is the armed one, and is on the screen.
bool armed_in_view(const App& app, tui::Rect screen) {
  const AgentSession* session = killable_session(app);
  return session != nullptr && app.pending_kill && app.pending_kill->names(*session) &&
         ui::selected_session_row(app, screen);
}

bool confirms(const App& app, tui::Rect screen) {
  return armed_in_view(app, screen) &&
         saturating_sub(app.now.steady_ms, app.pending_kill->at) < KillKeys::CONFIRM_WITHIN_MS;
}

std::string kill_label(const App& app, const AgentSession& session) {
  if (session.pid_kind == PidKind::Guess) {
    return fmt::format("PID {} (may be another session's terminal)", session.pid);
  }
  const auto title = app.summaries.titles.find(session.session_id);
  return title != app.summaries.titles.end() ? title->second : fmt::format("PID {}", session.pid);
}

/// Takes the question off the screen too.
void disarm(App& app) {
  if (app.pending_kill) app.status.reset();
  app.pending_kill.reset();
}

void arm(App& app, tui::Rect screen) {
  disarm(app);
  const AgentSession* session = killable_session(app);
  if (session == nullptr || !ui::selected_session_row(app, screen)) return;
  app.pending_kill =
      PendingKill{session->pid, session->pid_started_at_ms, session->session_id, app.now.steady_ms};
  app.set_status("Press x again to kill: " + kill_label(app, *session));
}

}  // namespace

bool is_kill_key(const tui::Event& event) {
  return event == tui::Event(U'x') || event == tui::Event(U'X');
}

void KillKeys::press(App& app, tui::Key key, tui::Rect screen) {
  const std::uint64_t now = app.now.steady_ms;
  const bool repeat = is_repeat(key, now);
  input_at_ms_ = now;
  if (repeat) {
    cancel(app);
    held_ = Press{key, now};
    return;
  }
  held_.reset();
  if (key == 'X') {
    disarm(app);
    if (ui::kill_orphans_hint_on(app, screen)) due_ = Press{key, now};
  } else if (confirms(app, screen)) {
    due_ = Press{key, now};
  } else {
    arm(app, screen);
  }
}

/// Any press before the deciding one has acted may be the first repeat of a held key, which comes
/// after a delay as long as a pause between two presses.
bool KillKeys::is_repeat(tui::Key key, std::uint64_t now) const {
  if (due_ || saturating_sub(now, input_at_ms_) < BURST_GAP_MS) return true;
  return held_ && held_->key == key && saturating_sub(now, held_->at) < REPEAT_GAP_MS;
}

void KillKeys::other_input(App& app) {
  input_at_ms_ = app.now.steady_ms;
  held_.reset();
  cancel(app);
}

void KillKeys::cancel(App& app) {
  disarm(app);
  due_.reset();
}

void KillKeys::click_hint(App& app, tui::Rect screen) {
  // Lines move up when a process ends, and a click aimed at another may land on the hint.
  const bool settled = hint_ && ui::kill_orphans_hint_on(app, screen) == hint_ &&
                       saturating_sub(app.now.steady_ms, hint_since_ms_) >= SETTLED_MS;
  if (settled) end_orphans(app, screen, app.now.steady_ms);
}

void KillKeys::drawn(const App& app, tui::Rect screen) {
  const std::uint64_t now = app.now.steady_ms;
  std::vector<Drawn> orphans;
  // Without orphans no line or hint is drawn, and nothing needs laying out again.
  const bool any = !app.orphan_ports.empty();
  for (const OrphanPort& orphan :
       any ? ui::orphans_drawn_on(app, screen) : std::span<const OrphanPort>()) {
    const Drawn* before = drawn_line(orphan);
    orphans.push_back({orphan.pid, orphan.started_at_ms, before ? before->since_ms : now});
  }
  orphans_ = std::move(orphans);
  const std::optional<tui::Rect> hint = any ? ui::kill_orphans_hint_on(app, screen) : std::nullopt;
  if (hint == hint_) return;
  hint_ = hint;
  hint_since_ms_ = now;
}

const KillKeys::Drawn* KillKeys::drawn_line(const OrphanPort& orphan) const {
  const auto found = std::ranges::find_if(orphans_, [&](const Drawn& drawn) {
    return drawn.pid == orphan.pid && drawn.started_at_ms == orphan.started_at_ms;
  });
  return found != orphans_.end() ? &*found : nullptr;
}

std::vector<OrphanPort> KillKeys::settled_orphans(const App& app, tui::Rect screen,
                                                  std::uint64_t at) const {
  std::vector<OrphanPort> settled;
  for (const OrphanPort& orphan : ui::orphans_drawn_on(app, screen)) {
    const Drawn* drawn = drawn_line(orphan);
    if (drawn && saturating_sub(at, drawn->since_ms) >= SETTLED_MS) settled.push_back(orphan);
  }
  return settled;
}

/// One that has only just appeared was not seen, and is spared; when all have, nothing happens.
void KillKeys::end_orphans(App& app, tui::Rect screen, std::uint64_t at) const {
  const std::vector<OrphanPort> settled = settled_orphans(app, screen, at);
  if (!settled.empty()) app.kill_orphan_ports(settled);
}

std::optional<std::uint64_t> KillKeys::wait_ms(const Now& now) const {
  if (!due_) return std::nullopt;
  return saturating_sub(due_->at + REPEAT_GAP_MS, now.steady_ms);
}

bool KillKeys::wake(App& app, tui::Rect screen) {
  if (!due_ || saturating_sub(app.now.steady_ms, due_->at) < REPEAT_GAP_MS) return false;
  const Press press = *std::exchange(due_, std::nullopt);
  if (press.key == 'X') {
    // What the user saw when deciding.
    end_orphans(app, screen, press.at);
  } else if (armed_in_view(app, screen)) {
    app.kill_selected();
  } else {
    disarm(app);
  }
  return true;
}

}  // namespace orvex
