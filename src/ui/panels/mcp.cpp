#include <fmt/core.h>

#include "base/width.h"
#include "ui/format.h"
#include "ui/messages.h"
#include "ui/panels/panels.h"

namespace orvex::ui {
namespace {

constexpr int PROFILE_WIDTH = 13;

Line heading_line(const App& app) {
  return {{fmt::format(" {}  {}{} {}", tr(app, "mcp.parent"),
                       pad_to_width(tr(app, "mcp.profile"), PROFILE_WIDTH), tr(app, "mcp.act_tot"),
                       tr(app, "mcp.last")),
           bold(app.theme.fg)}};
}

Span rollout_counts(const App& app, const McpServer& server) {
  const std::size_t active = active_rollout_count(server, app.now);
  const Rgb idle_color = server.rollouts.empty() ? app.theme.inactive : app.theme.ok;
  return figure(fmt::format("{:>3}/{:<3} ", active, server.rollouts.size()),
                plain(active > 0 ? app.theme.context_gradient.end : idle_color));
}

Line server_line(const App& app, const McpServer& server) {
  const std::string profile = server.profile ? truncate_to_width(*server.profile, PROFILE_WIDTH - 1)
                                             : tr(app, "mcp.default");
  const auto idle = idle_secs(server, app.now);
  return {
      {fmt::format(" {:<7}", server.parent_cli), plain(app.theme.fg)},
      {pad_to_width(profile, PROFILE_WIDTH), plain(app.theme.accent)},
      rollout_counts(app, server),
      figure(idle ? format_time_ago(app, *idle) : tr(app, "misc.dash"), plain(app.theme.inactive))};
}

}  // namespace

void draw_mcp_panel(Buffer& buffer, const App& app, Rect area, bool focused) {
  const Theme& theme = app.theme;
  const Rect inner =
      draw_block(buffer, area, panel_block(Panel::Mcp, "mcp servers", theme, focused));
  std::vector<Line> lines = {heading_line(app)};
  for (const McpServer& server : app.mcp_servers) lines.push_back(server_line(app, server));
  if (app.mcp_servers.empty()) {
    lines.push_back({{' ' + tr(app, "mcp.no_servers"), plain(theme.inactive)}});
  } else if (!app.hide_mcp_sessions) {
    lines.push_back({{' ' + tr(app, "mcp.suppress_off"), plain(theme.inactive)}});
  }
  draw_paragraph(buffer, inner, lines);
}

}  // namespace orvex::ui
