#include <fmt/core.h>

#include <map>

#include "ui/format.h"
#include "ui/messages.h"
#include "ui/panels/panels.h"

namespace orvex::ui {
namespace {

/// For each child that listens, its port and its session. Equal ports stay in the sessions' order.
std::multimap<Port, const AgentSession*> session_ports(const App& app) {
  std::multimap<Port, const AgentSession*> ports;
  for (const AgentSession& session : app.sessions) {
    for (const ChildProcess& child : session.children) {
      if (child.port) ports.emplace(*child.port, &session);
    }
  }
  return ports;
}

Span port_span(Port port, Rgb color) { return {fmt::format(" :{:<5}", port), plain(color)}; }

/// With orphans, the last line is the hint to kill them.
std::vector<Line> port_lines(const App& app) {
  const Theme& theme = app.theme;
  const Rgb warning = theme.context_gradient.end;
  std::vector<Line> lines = {
      {{fmt::format(" {}  {}", tr(app, "ports.port"), tr(app, "ports.session")), bold(theme.fg)}}};
  const auto ports = session_ports(app);
  for (const auto& [port, session] : ports) {
    const bool shared = ports.count(port) > 1;
    lines.push_back({port_span(port, shared ? warning : theme.ok),
                     {fmt::format("{} {}{}", session->project_name, short_session_id(*session),
                                  shared ? " ⚠" : ""),
                      plain(theme.fg)}});
  }
  for (const OrphanPort& orphan : app.orphan_ports) {
    lines.push_back({port_span(orphan.port, warning),
                     {orphan.project_name + " ⚠" + tr(app, "ports.orphan"), plain(warning)}});
  }
  if (!app.orphan_ports.empty()) {
    lines.push_back({{' ' + tr(app, "ports.kill_orphans"), plain(theme.inactive)}});
  } else if (ports.empty()) {
    lines.push_back({{' ' + tr(app, "ports.no_open_ports"), plain(theme.inactive)}});
  }
  return lines;
}

}  // namespace

void draw_ports_panel(Buffer& buffer, const App& app, Rect area, bool focused) {
  const Rect inner =
      draw_block(buffer, area, panel_block(Panel::Ports, "ports", app.theme, focused));
  draw_paragraph(buffer, inner, port_lines(app));
}

bool is_kill_orphans_row(const App& app, Rect area, int row) {
  const Rect inner = area.inset(1, 1);
  return !app.orphan_ports.empty() && row < inner.bottom() &&
         row == inner.y + std::ssize(port_lines(app)) - 1;
}

}  // namespace orvex::ui
