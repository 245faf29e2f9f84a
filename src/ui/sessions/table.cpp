#include "ui/sessions/table.h"

#include <fmt/core.h>

#include <cstdlib>

#include "app/summaries.h"
#include "base/text.h"
#include "tui/layout.h"
#include "ui/format.h"
#include "ui/messages.h"
#include "ui/meters.h"
#include "ui/sessions/columns.h"

namespace orvex::ui {
namespace {

using Column = SessionColumn;

Span agent_tag(AgentCli agent) {
  constexpr std::array<std::pair<const char*, Rgb>, 3> tags = {
      {{"*CC", 0xD97757}, {">CD", 0x7A9DFF}, {"#OC", 0x4ADE80}}};
  const auto& [text, color] = tags[static_cast<std::size_t>(agent)];
  return {text, plain(color)};
}

Span status_label(const App& app, SessionStatus status) {
  const Theme& theme = app.theme;
  // In the order of `SessionStatus`.
  const std::array<std::pair<std::string_view, Rgb>, 6> labels = {{
      {"sess.think", theme.ok},
      {"sess.exec", theme.key},
      {"sess.wait", theme.context_gradient.mid},
      {"sess.unknown", theme.inactive},
      {"sess.rate", theme.alert},
      {"sess.done", theme.inactive},
  }};
  const auto& [key, color] = labels[static_cast<std::size_t>(status)];
  return {tr(app, key), plain(color)};
}

Span model_label(const Theme& theme, const AgentSession& session) {
  const std::string name = short_model_name(session.model, session.context_window);
  return {name, plain(name == "-" ? theme.inactive : theme.muted)};
}

Span session_cell(const App& app, std::size_t index, Column column, int width) {
  const AgentSession& session = app.sessions[index];
  const Theme& theme = app.theme;
  switch (column) {
    case Column::Marker: return {index == app.selected ? "►" : " ", plain(theme.key)};
    case Column::Ai: return agent_tag(session.agent_cli);
    case Column::Pid: return figure(std::to_string(session.pid), plain(theme.inactive));
    case Column::Project: return {session.project_name, plain(theme.title)};
    case Column::Session: return {short_session_id(session), plain(theme.accent)};
    case Column::Config: return {session.config_root, plain(theme.inactive)};
    case Column::Summary: return {summary_text(app, session), plain(theme.fg)};
    case Column::Status: return status_label(app, session.status);
    case Column::Model: return model_label(theme, session);
    case Column::Context:
      return figure(fmt::format("{:.0f}%", session.context_percent),
                    plain(ColorRamp(theme.context_gradient).at(session.context_percent)));
    case Column::Tokens:
      return figure(format_token_count(total_tokens(session), width), plain(theme.fg));
    case Column::Memory:
      return figure(session.mem_mb == 0 ? "—" : fmt::format("{}M", session.mem_mb),
                    plain(theme.muted));
    case Column::Turn: return figure(std::to_string(session.turn_count), plain(theme.muted));
  }
  return {};
}

Span task_cell(const Theme& theme, const AgentSession& session, Column column) {
  if (column != Column::Summary) return {};
  return {"└─ " + (session.tasks.empty() ? "" : session.tasks.back()), plain(theme.muted)};
}

Span subagent_cell(const Theme& theme, const AgentSession& session, std::size_t position,
                   Column column, int width) {
  const SubAgent& subagent = session.subagents[position];
  switch (column) {
    case Column::Ai:
      return {position + 1 == session.subagents.size() ? "└─" : "├─", separator_style(theme)};
    case Column::Project: return {subagent.name, plain(theme.muted)};
    case Column::Status: {
      const bool working = equals_ignore_ascii_case(subagent.status, "working") ||
                           equals_ignore_ascii_case(subagent.status, "in_progress");
      return working ? Span{"●", plain(theme.ok)} : Span{"✓", plain(theme.inactive)};
    }
    case Column::Tokens:
      return figure(format_token_count(subagent.tokens, width), plain(theme.muted));
    default: return {};
  }
}

Span cell_of(const App& app, ListRow row, Column column, int width) {
  const AgentSession& session = app.sessions[row.session];
  if (row.part == 0) return session_cell(app, row.session, column, width);
  if (row.part == 1) return task_cell(app.theme, session, column);
  return subagent_cell(app.theme, session, row.part - ROWS_PER_SESSION, column, width);
}

/// A cell's own colour is made for the screen's background. It is lost on a selection that is as
/// bright as the colour itself, or that swaps light and dark.
bool legible_when_selected(const Theme& theme, Rgb color) {
  constexpr int least_contrast = 20;
  constexpr int middle = 128;
  const int selection = brightness(theme.selected_bg);
  return std::abs(brightness(color) - selection) >= least_contrast &&
         (selection < middle) == (brightness(theme.bg) < middle);
}

tui::TableRow table_row(const App& app, ListRow row, const std::vector<ColumnForm>& columns,
                        const std::vector<Rect>& rects) {
  const bool selected = row.part == 0 && row.session == app.selected;
  tui::TableRow result{.style = selected ? selection_style(app.theme) : Style{}};
  result.cells.resize(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Span cell = cell_of(app, row, columns[i].column, rects[i].width);
    if (cell.text.empty()) continue;
    if (selected && !legible_when_selected(app.theme, cell.style.fg.rgb)) cell.style = {};
    result.cells[i].push_back(std::move(cell));
  }
  return result;
}

tui::Constraint width_constraint(const App& app, const ColumnForm& form) {
  if (form.column == Column::Summary) return tui::at_least(0);
  int width = form.width;
  if (form.column == Column::Pid) {
    for (const AgentSession& session : app.sessions)
      width = std::max(width, digit_count(session.pid));
  }
  return tui::length(width);
}

}  // namespace

void draw_sessions_table(Buffer& buffer, const App& app, Rect area,
                         const SessionsListGeometry& geometry) {
  const std::vector<ColumnForm> columns = session_columns(geometry.list.width);
  std::vector<tui::Constraint> constraints;
  tui::TableRow heading;
  for (const ColumnForm& form : columns) {
    constraints.push_back(width_constraint(app, form));
    heading.cells.push_back({{tr(app, form.header_key), bold(app.theme.fg)}});
  }
  const std::vector<Rect> rects = split_columns(area, constraints, 1);
  std::vector<tui::TableRow> rows;
  rows.push_back(std::move(heading));
  for (const ListRow row : geometry.rows) rows.push_back(table_row(app, row, columns, rects));
  draw_table(buffer, area, rects, rows);
}

}  // namespace orvex::ui
