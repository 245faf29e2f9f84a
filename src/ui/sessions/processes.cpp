/*
 * Shows a session's child processes and subagents, either group alone over the whole pane or both
 * in two parts, next to each other when the pane is wide enough. Each group has a heading and its
 * own drawing function, which stops at the last row of its area. Names and commands are cut to
 * fit, while the figures beside them keep their width.
 */
#include <fmt/core.h>

#include "base/width.h"
#include "tui/layout.h"
#include "ui/format.h"
#include "ui/messages.h"
#include "ui/sessions/panes.h"

namespace orvex::ui {
namespace {

constexpr int SIDE_BY_SIDE_FROM = 90;
constexpr int MIN_PID_WIDTH = 6;
constexpr int TWO_COLUMNS_FROM_WIDTH = 50;
constexpr std::size_t TWO_COLUMNS_FROM_COUNT = 7;

Line heading(const App& app, std::string_view key) {
  return {{' ' + tr(app, key), bold(app.theme.title)}};
}

/// The command gives way to the figures on both sides of it.
Line child_line(const Theme& theme, const ChildProcess& child, int pid_width, int width) {
  const std::string pid = fmt::format(" {:<{}}", child.pid, pid_width);
  const std::string memory = fmt::format(" {:>5}", format_memory_kb(child.mem_kb));
  const std::string port = child.port ? fmt::format(" :{}", *child.port) : "";
  // At least 18 cells are set aside, so that commands get the same room with or without a short
  // port. A 7-cell pid and a 6-cell memory figure make 13, and " :300" makes exactly 18; " :8080"
  // makes 19 and costs the command one cell.
  const int room = width - std::max(18, display_width(pid + memory + port));
  return {{pid, plain(theme.fg)},
          {truncate_to_width(short_command(child), room), plain(theme.muted)},
          figure(memory, plain(theme.muted)),
          figure(port, plain(theme.ok))};
}

void draw_children(Buffer& buffer, const App& app, const std::vector<ChildProcess>& children,
                   Rect area) {
  int pid_width = MIN_PID_WIDTH;
  // The column fits the longest pid with a blank after it, so 1234567 widens it to 8. Children
  // below the last visible row count too.
  for (const ChildProcess& child : children)
    pid_width = std::max(pid_width, digit_count(child.pid) + 1);
  std::vector<Line> lines = {heading(app, "detail.children")};
  for (const ChildProcess& child : children) {
    if (std::ssize(lines) >= area.height) break;
    lines.push_back(child_line(app.theme, child, pid_width, area.width));
  }
  draw_paragraph(buffer, area, lines);
}

Line subagent_entry(const Theme& theme, const SubAgent& subagent, int width) {
  const bool working = subagent.status == "working";
  // The mark takes 4 cells and the figure 7, which leaves one cell free at the end of the entry.
  const int name_width = width - 12;
  const std::string name = pad_to_width(truncate_to_width(subagent.name, name_width), name_width);
  return {
      {(working ? "  ● " : "  ✓ ") + name, plain(working ? theme.fg : theme.muted)},
      figure(fmt::format(" {:>6}", format_token_count(subagent.tokens, 6)), plain(theme.muted))};
}

void draw_subagents(Buffer& buffer, const App& app, const std::vector<SubAgent>& subagents,
                    Rect area) {
  const bool two_columns =
      subagents.size() >= TWO_COLUMNS_FROM_COUNT && area.width >= TWO_COLUMNS_FROM_WIDTH;
  // An odd count is rounded up, so the left column is the longer one: 7 subagents make 4 rows.
  const std::size_t rows = two_columns ? (subagents.size() + 1) / 2 : subagents.size();
  const int width = two_columns ? area.width / 2 : area.width;
  std::vector<Line> lines = {heading(app, "detail.subagents")};
  for (std::size_t row = 0; row < rows && std::ssize(lines) < area.height; ++row) {
    Line& line = lines.emplace_back();
    // Entries run down the columns: with 7 in 4 rows, the first row has numbers 0 and 4, and the
    // last has number 3 alone. In a single column the step equals the count, so the loop runs once
    // per row.
    for (std::size_t i = row; i < subagents.size(); i += rows) {
      append(line, subagent_entry(app.theme, subagents[i], width));
    }
  }
  draw_paragraph(buffer, area, lines);
}

}  // namespace

void draw_processes_pane(Buffer& buffer, const App& app, const AgentSession& session, Rect area) {
  // With neither children nor subagents, this branch draws the children's heading alone.
  if (session.subagents.empty()) return draw_children(buffer, app, session.children, area);
  if (session.children.empty()) return draw_subagents(buffer, app, session.subagents, area);
  const std::vector<Rect> parts =
      area.width >= SIDE_BY_SIDE_FROM
          ? split_columns(area, {tui::percentage(45), tui::percentage(55)})
          : split_rows(area, {tui::percentage(50), tui::percentage(50)});
  draw_children(buffer, app, session.children, parts[0]);
  draw_subagents(buffer, app, session.subagents, parts[1]);
}

}  // namespace orvex::ui
