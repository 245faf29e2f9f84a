/*
 * Keeps `selected`, an index into `sessions`, on the row the user chose while the list is filtered
 * or replaced. Moves by the user go through choose(), which also forgets a lost session. After a
 * refresh, follow_selection() looks for the chosen session in the new list, and
 * keep_selection_visible() then leaves a row that the filter hides.
 */
#include <algorithm>

#include "app/app.h"
#include "base/text.h"
#include "base/utf8.h"

namespace orvex {
namespace {

// The caller must pass the filter in lower case, as only the fields are lowered here. A match has
// to lie within one field.
bool session_matches_filter(const AgentSession& session, std::string_view lower_filter) {
  const std::array<std::string_view, 6> fields = {
      session.project_name, session.model, session.session_id,
      session.first_prompt, session.cwd,   status_name(session.status)};
  return std::ranges::any_of(
      fields, [&](std::string_view field) { return contains(to_lower(field), lower_filter); });
}

/// The entry after `current`, which stays at the end; the first when `current` is not listed.
std::size_t step(const std::vector<std::size_t>& visible, std::size_t current) {
  const auto position = std::ranges::find(visible, current);
  if (position == visible.end()) return visible.empty() ? current : visible.front();
  // In {2, 5, 7}, 5 leads to 7, 7 stays, and 4, which is not listed, leads to 2.
  return position + 1 == visible.end() ? current : *(position + 1);
}

void choose(App& app, std::size_t index) {
  app.selected = index;
  app.lost_selection.reset();
}

bool is_same_session(const AgentSession& a, const AgentSession& b) {
  return a.agent_cli == b.agent_cli && a.session_id == b.session_id;
}

/// How surely `row` is what `chosen`, one of `before`, has become; 0 when it is not.
int likeness(const AgentSession& row, const AgentSession& chosen,
             const std::vector<AgentSession>& before) {
  // This must come before the search in `before`, which contains the chosen row itself and would
  // rule it out.
  if (is_same_session(row, chosen) && row.pid == chosen.pid) return 3;
  // Rows can share a session or a process. One that was there before is a neighbour.
  const auto is_row = [&](const auto& old) {
    return is_same_session(old, row) && old.pid == row.pid;
  };
  if (std::ranges::any_of(before, is_row)) return 0;
  // The same session under a new pid outranks the same process with another session. A pid of 0
  // never counts as a shared process.
  if (is_same_session(row, chosen)) return 2;
  return row.pid == chosen.pid && row.pid != 0 ? 1 : 0;
}

}  // namespace

std::vector<std::size_t> App::visible_sessions() const {
  const std::string lower_filter = to_lower(filter);
  std::vector<std::size_t> visible;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    if (filter.empty() || session_matches_filter(sessions[i], lower_filter)) visible.push_back(i);
  }
  return visible;
}

const AgentSession* App::selected_session() const {
  return selected < sessions.size() ? &sessions[selected] : nullptr;
}

void App::filter_push(char32_t character) {
  // A pasted file must not make every later frame slow.
  constexpr std::size_t max_bytes = 1024;
  // The size is tested before the append, so the last character may pass the limit: 1023 bytes and
  // a character of three make 1026.
  if (filter.size() >= max_bytes) return;
  append_char(filter, character);
  keep_selection_visible();
}

void App::filter_backspace() {
  pop_char(filter);
  keep_selection_visible();
}

void App::select_next() { choose(*this, step(visible_sessions(), selected)); }

void App::select_prev() {
  std::vector<std::size_t> visible = visible_sessions();
  // In the reversed list the next entry is the previous row, and a hidden selection moves to the
  // last visible row.
  std::ranges::reverse(visible);
  choose(*this, step(visible, selected));
}

void App::select_session(std::size_t index) {
  // An index that is hidden or out of range changes nothing.
  if (std::ranges::count(visible_sessions(), index) > 0) choose(*this, index);
}

void App::follow_selection(const std::vector<AgentSession>& before) {
  const AgentSession* chosen = selected < before.size() ? &before[selected] : nullptr;
  // This is the fallback when the chosen row is gone: the same position, or the last row of a
  // shorter list.
  if (!sessions.empty()) selected = std::min(selected, sessions.size() - 1);
  int best = 0;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    // A lost session that has returned wins over any likeness, and choose() ends the search for
    // it.
    if (lost_selection == std::pair(sessions[i].session_id, sessions[i].pid))
      return choose(*this, i);
    const int own = chosen == nullptr ? 0 : likeness(sessions[i], *chosen, before);
    // Of equally likely rows, the first is kept.
    if (own <= best) continue;
    best = own;
    selected = i;
  }
  // Finding the substitute row in later refreshes does not clear this, so the selection can still
  // go back when the session returns.
  if (best == 0 && chosen != nullptr) lost_selection = {chosen->session_id, chosen->pid};
}

void App::keep_selection_visible() {
  const std::vector<std::size_t> visible = visible_sessions();
  // This bypasses choose(), so a lost session is still remembered. With no visible row, the
  // selection stays as it is.
  if (!visible.empty() && std::ranges::count(visible, selected) == 0) selected = visible.front();
}

}  // namespace orvex
