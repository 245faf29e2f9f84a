#include <fmt/core.h>

#include <map>
#include <span>
#include <utility>

#include "base/width.h"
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

/// The project's name gives way to the mark after it.
Line port_line(Port port, Rgb color, const Span& project, const std::string& mark, int width) {
  return tui::squeeze(
      {figure(fmt::format(" :{:<4} ", port), plain(color)), project, {mark, project.style}}, 1,
      width);
}

std::vector<Line> session_lines(const App& app, int width) {
  const Theme& theme = app.theme;
  const auto ports = session_ports(app);
  std::vector<Line> lines;
  for (const auto& [port, session] : ports) {
    const bool shared = ports.count(port) > 1;
    Line line = port_line(port, shared ? theme.context_gradient.end : theme.ok,
                          {session->project_name, plain(theme.fg)}, shared ? " ⚠" : "", width);
    const Span id{' ' + short_session_id(*session), plain(theme.fg)};
    if (line_width(line) + display_width(id.text) <= width) line.insert(line.end() - 1, id);
    lines.push_back(std::move(line));
  }
  return lines;
}

/// How many orphans have a line of their own: when not all of them fit, the rest are counted on
/// one line above the hint.
std::size_t listed_orphans(const App& app, Rect area) {
  const std::size_t count = app.orphan_ports.size();
  return std::cmp_less(count, area.height) ? count : static_cast<std::size_t>(area.below(2).height);
}

/// The orphans and the hint to kill them.
std::vector<Line> orphan_lines(const App& app, Rect area) {
  if (app.orphan_ports.empty()) return {};
  const Rgb warning = app.theme.context_gradient.end;
  const std::string mark = " ⚠" + tr(app, "ports.orphan");
  std::vector<Line> lines;
  const std::size_t listed = listed_orphans(app, area);
  for (const OrphanPort& orphan : std::span(app.orphan_ports).first(listed)) {
    lines.push_back(
        port_line(orphan.port, warning, {orphan.project_name, plain(warning)}, mark, area.width));
  }
  if (listed < app.orphan_ports.size()) {
    lines.push_back(
        {{fmt::format(" +{}{}", app.orphan_ports.size() - listed, mark), plain(warning)}});
  }
  lines.push_back({{' ' + tr(app, "ports.kill_orphans"), plain(app.theme.inactive)}});
  return lines;
}

/// The sessions' ports give way to the orphans, and then the heading does.
std::vector<Line> port_lines(const App& app, Rect area) {
  const std::vector<Line> orphans = orphan_lines(app, area);
  std::vector<Line> lines = session_lines(app, area.width);
  if (lines.empty() && orphans.empty()) {
    lines.push_back({{' ' + tr(app, "ports.no_open_ports"), plain(app.theme.inactive)}});
  }
  const std::string heading =
      fmt::format(" {}  {}", tr(app, "ports.port"), tr(app, "ports.session"));
  lines.insert(lines.begin(), Line{{heading, bold(app.theme.fg)}});
  const int room = area.below(static_cast<int>(orphans.size())).height;
  if (std::ssize(lines) > room) lines.resize(room);
  lines.insert(lines.end(), orphans.begin(), orphans.end());
  return lines;
}

}  // namespace

void draw_ports_panel(Buffer& buffer, const App& app, Rect area, bool focused) {
  const Rect inner =
      draw_block(buffer, area, panel_block(Panel::Ports, "ports", app.theme, focused));
  draw_paragraph(buffer, inner, port_lines(app, inner));
}

std::optional<Rect> kill_orphans_hint(const App& app, Rect area) {
  if (app.orphan_ports.empty()) return std::nullopt;
  const Rect inner = area.inset(1, 1);
  const int row = inner.y + static_cast<int>(std::ssize(port_lines(app, inner))) - 1;
  // Its line begins with a blank.
  const int width = std::min(display_width(tr(app, "ports.kill_orphans")), inner.width - 1);
  if (row >= inner.bottom() || width <= 0) return std::nullopt;
  return Rect{inner.x + 1, row, width, 1};
}

std::span<const OrphanPort> drawn_orphans(const App& app, Rect area) {
  if (!kill_orphans_hint(app, area)) return {};
  return std::span(app.orphan_ports).first(listed_orphans(app, area.inset(1, 1)));
}

}  // namespace orvex::ui
