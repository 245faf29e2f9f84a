/*
 * Lists the MCP servers in a table with their parent, profile, rollout counts and time since last
 * use. `column_widths` measures all servers once per draw, and the heading and every row use its
 * result, which keeps the columns aligned. The lines are built in full and then drawn into the
 * frame as one paragraph.
 */
#include <fmt/core.h>

#include "base/width.h"
#include "ui/format.h"
#include "ui/messages.h"
#include "ui/panels/panels.h"

namespace orvex::ui {
namespace {

constexpr int PARENT_WIDTH = 6;
/// That of "default".
constexpr int USUAL_PROFILE_WIDTH = 7;
constexpr int MAX_PROFILE_WIDTH = 12;
/// That of "59m ago".
constexpr int LAST_WIDTH = 7;

struct ColumnWidths {
  int profile;
  int counts;
};

std::string counts_text(const App& app, const McpServer& server) {
  return fmt::format("{}/{}", active_rollout_count(server, app.now), server.rollouts.size());
}

/// In a narrow panel the padding gives way, then the last column, then the profile.
ColumnWidths column_widths(const App& app, int width) {
  int counts = 0;
  for (const McpServer& server : app.mcp_servers) {
    // `counts` is the least that shows every server's figures whole; the heading's width is only
    // wished for.
    counts = std::max(counts, display_width(counts_text(app, server)));
  }
  const int padded_counts = std::max(counts, display_width(tr(app, "mcp.act_tot")));
  // A blank stands before each column.
  const int room = width - PARENT_WIDTH - 3;
  const int beside_last = room - LAST_WIDTH - 1;
  // Say the figures need 3 columns and the heading 7. A width of 40 leaves 23 beside the last
  // column: profile 12, counts 7. A width of 28 leaves 11: profile 7, counts 4. At 26 the counts
  // stop at 3 and the last column loses one.
  const int profile =
      std::clamp(beside_last - padded_counts, USUAL_PROFILE_WIDTH, MAX_PROFILE_WIDTH);
  // Only here can the profile fall below its usual width: at a width of 18 the room is 9, so it
  // gets 6 beside counts of 3.
  return {.profile = std::min(profile, room - counts),
          .counts = std::clamp(beside_last - profile, counts, padded_counts)};
}

// The leading blank is not part of `width`. A width of 0 is passed for text that needs no padding
// here: the last column, and counts that are already centred.
Span cell(std::string_view text, int width, const Style& style) {
  return figure(' ' + pad_to_width(text, width), style);
}

Line heading_line(const App& app, ColumnWidths widths) {
  const Style style = bold(app.theme.fg);
  return {cell(tr(app, "mcp.parent"), PARENT_WIDTH, style),
          cell(tr(app, "mcp.profile"), widths.profile, style),
          cell(tr(app, "mcp.act_tot"), widths.counts, style), cell(tr(app, "mcp.last"), 0, style)};
}

Rgb counts_color(const App& app, const McpServer& server) {
  // Active rollouts come first. Otherwise the colour tells a server whose rollouts are all
  // inactive from one that has none.
  if (active_rollout_count(server, app.now) > 0) return app.theme.context_gradient.end;
  return server.rollouts.empty() ? app.theme.inactive : app.theme.ok;
}

Line server_line(const App& app, const McpServer& server, ColumnWidths widths) {
  const Theme& theme = app.theme;
  // The profile is cut to its column before padding, so a long name cannot push the later columns
  // aside.
  const std::string profile = server.profile.value_or(tr(app, "mcp.default"));
  const auto idle = idle_secs(server, app.now);
  return {
      cell(server.parent_cli, PARENT_WIDTH, plain(theme.fg)),
      cell(truncate_to_width(profile, widths.profile), widths.profile, plain(theme.accent)),
      cell(fmt::format("{:^{}}", counts_text(app, server), widths.counts), 0,
           plain(counts_color(app, server))),
      cell(idle ? format_time_ago(app, *idle) : tr(app, "misc.dash"), 0, plain(theme.inactive))};
}

}  // namespace

void draw_mcp_panel(Buffer& buffer, const App& app, Rect area, bool focused) {
  const Theme& theme = app.theme;
  const Rect inner =
      draw_block(buffer, area, panel_block(Panel::Mcp, "mcp servers", theme, focused));
  const ColumnWidths widths = column_widths(app, inner.width);
  std::vector<Line> lines = {heading_line(app, widths)};
  for (const McpServer& server : app.mcp_servers) lines.push_back(server_line(app, server, widths));
  // At most one notice follows the table: that there are no servers, or, when there are some, that
  // their sessions are not hidden.
  if (app.mcp_servers.empty()) {
    lines.push_back({{' ' + tr(app, "mcp.no_servers"), plain(theme.inactive)}});
  } else if (!app.hide_mcp_sessions) {
    lines.push_back({{' ' + tr(app, "mcp.suppress_off"), plain(theme.inactive)}});
  }
  draw_paragraph(buffer, inner, lines);
}

}  // namespace orvex::ui
