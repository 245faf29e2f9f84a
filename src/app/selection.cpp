#include <algorithm>

#include "app/app.h"
#include "base/text.h"
#include "base/utf8.h"

namespace orvex {
namespace {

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
  return position + 1 == visible.end() ? current : *(position + 1);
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
  append_char(filter, character);
  keep_selection_visible();
}

void App::filter_backspace() {
  pop_char(filter);
  keep_selection_visible();
}

void App::select_next() { selected = step(visible_sessions(), selected); }

void App::select_prev() {
  std::vector<std::size_t> visible = visible_sessions();
  std::ranges::reverse(visible);
  selected = step(visible, selected);
}

void App::select_session(std::size_t index) {
  if (std::ranges::count(visible_sessions(), index) > 0) selected = index;
}

void App::keep_selection_visible() {
  const std::vector<std::size_t> visible = visible_sessions();
  if (!visible.empty() && std::ranges::count(visible, selected) == 0) selected = visible.front();
}

}  // namespace orvex
