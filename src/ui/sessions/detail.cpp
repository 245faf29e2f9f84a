/*
 * Draws the detail of one session: a head, a pane in the middle and an info block at the bottom.
 * choose_detail_pane picks the pane from the view switches, the data present and the width;
 * claimed_height then says how many rows it may demand. draw_session_detail divides the area by
 * that claim before anything is painted, and draw_pane hands the middle to the functions that draw
 * the panes.
 */
#include "ui/sessions/detail.h"

#include <fmt/core.h>

#include "base/hygiene.h"
#include "base/width.h"
#include "tui/layout.h"
#include "ui/format.h"
#include "ui/messages.h"
#include "ui/meters.h"
#include "ui/sessions/panes.h"

namespace orvex::ui {
namespace {

// The most lines that detail_info_lines makes: memory, context and version. A further line there
// needs a larger value here.
constexpr int INFO_HEIGHT = 3;
/// The most that a pane which the user asked for claims from the head and the info block.
constexpr int ASKED_PANE_HEIGHT = 6;
constexpr int FULL_IDENTITY_FROM = 81;
constexpr int TWO_PANES_FROM = 120;
/// Near the 200 lines of its memory index that Claude Code loads.
constexpr std::uint32_t MEMORY_WARN_LINES = 180;

std::vector<Line> head_lines(const App& app, const AgentSession& session, int width) {
  // From this width on, the head has the full id and the working directory, which is passed
  // through sanitize_display_text first. Below it, a short id and the project's name do.
  const bool full = width >= FULL_IDENTITY_FROM;
  const std::string identity =
      fmt::format(" {} (►{} · {})", tr(app, "detail.session"),
                  full ? session.session_id : short_session_id(session),
                  full ? sanitize_display_text(session.cwd) : session.project_name);
  std::vector<Line> lines = {{{identity, bold(app.theme.title)}}};
  if (!session.first_prompt.empty()) {
    lines.push_back({{"  " + tr(app, "detail.task") + ' ', plain(app.theme.muted)},
                     {truncate_to_width(session.first_prompt, width - 9), plain(app.theme.fg)}});
  }
  return lines;
}

Line memory_line(const App& app, const AgentSession& session) {
  // The colour changes at 180 lines, ahead of the 200 printed as the limit.
  const bool nearly_full = session.memory_lines >= MEMORY_WARN_LINES;
  return {{fmt::format(" {} {} · {}/200 · 200 lines", tr(app, "detail.mem"), session.memory_files,
                       session.memory_lines),
           plain(nearly_full ? app.theme.level_gradient.end : app.theme.muted)}};
}

Line context_line(const App& app, const AgentSession& session, int width) {
  const ColorRamp ramp(app.theme.level_gradient);
  // A width of 30 gives 14 cells; from 56 on the sparkline stays at 40.
  const int cells = std::clamp(width - 16, 4, 40);
  // The samples are scaled to the context window rather than to their own maximum, so the height
  // of the curve tells how full the context is.
  const std::vector<double> samples =
      sparkline_samples(session.context_history, session.context_window, cells);
  Line line = {{' ' + tr(app, "detail.ctx") + ' ', plain(app.theme.muted)}};
  append(line, braille_sparkline(samples, cells, ramp, app.theme.muted));
  if (session.compaction_count > 0) {
    line.push_back(figure(fmt::format(" C{}", session.compaction_count), plain(ramp.at(80))));
  }
  return line;
}

Line version_line(const App& app, const AgentSession& session) {
  std::string text = fmt::format(" {} · {} · {} turns", session.version,
                                 format_elapsed(session, app.now), session.turn_count);
  if (!session.effort.empty()) text += " · effort: " + session.effort;
  return {{text, plain(app.theme.inactive)}};
}

std::vector<Line> detail_info_lines(const App& app, const AgentSession& session, int width) {
  std::vector<Line> lines;
  if (session.agent_cli == AgentCli::Claude) lines.push_back(memory_line(app, session));
  // Without a history or a known window size there is nothing to scale, so the line is left out.
  if (!session.context_history.empty() && session.context_window > 0) {
    lines.push_back(context_line(app, session, width));
  }
  lines.push_back(version_line(app, session));
  // A blank line on top parts a short block from the pane above. A full block of three has no row
  // to spare for it.
  if (std::ssize(lines) < INFO_HEIGHT) lines.emplace(lines.begin());
  return lines;
}

/// The rows that a pane claims: none unless a view switch brought it up.
int claimed_height(const App& app, const AgentSession& session, DetailPane pane) {
  // The extra row is for the pane's heading. Two tool calls with a reply under way claim 4 rows;
  // eight audited files would claim 9 and are held to 6. A timeline that is shown merely because
  // there is no chat claims nothing.
  std::ptrdiff_t rows = 0;
  if (pane == DetailPane::FileAudit) {
    rows = 1 + std::ssize(session.file_audit);
  } else if (pane == DetailPane::Timeline && app.show_timeline) {
    rows = 1 + std::ssize(session.tool_calls) + (session.thinking_since_ms != 0 ? 1 : 0);
  }
  // The cap is applied in the wide type, so the value surely fits an int when it is cast.
  return static_cast<int>(std::min<std::ptrdiff_t>(rows, ASKED_PANE_HEIGHT));
}

void draw_pane(Buffer& buffer, const App& app, const AgentSession& session, DetailPane pane,
               Rect area) {
  const std::vector<Rect> halves = split_columns(area, {tui::percentage(50), tui::percentage(50)});
  switch (pane) {
    case DetailPane::FileAudit: return draw_file_audit_pane(buffer, app, session, area);
    case DetailPane::Timeline: return draw_timeline_pane(buffer, app, session, area);
    case DetailPane::Chat: return draw_chat_pane(buffer, app, session, area);
    case DetailPane::Processes: return draw_processes_pane(buffer, app, session, area);
    case DetailPane::ProcessesAndChat:
      draw_processes_pane(buffer, app, session, halves[0]);
      return draw_chat_pane(buffer, app, session, halves[1]);
    case DetailPane::ProcessesAndTimeline:
      draw_processes_pane(buffer, app, session, halves[0]);
      return draw_timeline_pane(buffer, app, session, halves[1]);
    case DetailPane::HeadOnly: return;
  }
}

}  // namespace

DetailPane choose_detail_pane(const App& app, const AgentSession& session, int width) {
  // The audit comes before everything else, but an empty one does not hold the place: the choice
  // goes on as if the switch were off.
  if (app.show_file_audit && !session.file_audit.empty()) return DetailPane::FileAudit;
  const bool has_calls = !session.tool_calls.empty();
  const bool has_processes = !session.children.empty() || !session.subagents.empty();
  const bool wide = width >= TWO_PANES_FROM;
  // With the timeline switched on, chat is not considered: a session without calls falls through
  // to its processes, or to the head alone.
  if (app.show_timeline) {
    if (has_calls) return DetailPane::Timeline;
  } else if (!session.chat_messages.empty()) {
    return has_processes && wide ? DetailPane::ProcessesAndChat : DetailPane::Chat;
  } else if (has_calls && wide) {
    // Calls appear unasked only in a wide area. In a narrow one they are passed over, and the
    // processes get the pane if there are any.
    return has_processes ? DetailPane::ProcessesAndTimeline : DetailPane::Timeline;
  }
  return has_processes ? DetailPane::Processes : DetailPane::HeadOnly;
}

void draw_session_detail(Buffer& buffer, const App& app, const AgentSession& session, Rect area) {
  const DetailPane pane = choose_detail_pane(app, session, area.width);
  const std::vector<Line> head = head_lines(app, session, area.width);
  const int claimed = claimed_height(app, session, pane);
  const int spare = area.height - claimed;
  // The head is limited to what the claim leaves. With 7 rows and a claim of 6, a head of two
  // lines keeps one.
  const int head_height = std::min(static_cast<int>(head.size()), spare);
  // For a claim of 6 and a head of 2, the info block needs 11 rows in all: spare is then 5, and
  // the pane gets exactly 6. With 10 rows spare is 4, so the block goes and the pane grows to 8.
  // Without a claim the head is left out of the sum, so the info block wins over the head.
  const bool has_info = spare >= INFO_HEIGHT + (claimed > 0 ? head_height : 0);
  const Rect upper = area.first_rows(area.height - (has_info ? INFO_HEIGHT : 0));
  draw_paragraph(buffer, upper.first_rows(head_height), head);
  draw_pane(buffer, app, session, pane, upper.below(head_height));
  // When the info block was dropped, the upper part is as high as the area, and no rows are left
  // here for it.
  draw_paragraph(buffer, area.below(upper.height), detail_info_lines(app, session, area.width));
}

}  // namespace orvex::ui
