/*
 * Lists projects, two lines for the first session found under a project name: the name, then the
 * git branch with its counts. The sessions are walked in the app's order, and the lines are
 * gathered in one vector that is painted at the end.
 */
#include <fmt/core.h>

#include <set>

#include "base/width.h"
#include "ui/messages.h"
#include "ui/meters.h"
#include "ui/panels/panels.h"

namespace orvex::ui {
namespace {

Line git_line(const App& app, const AgentSession& session) {
  const Theme& theme = app.theme;
  const std::string no_branch = session.git_uncounted ? "…" : tr(app, "projects.no_git");
  Line line = {{"   "},
               session.git_branch.empty() ? Span{no_branch, plain(theme.inactive)}
                                          : Span{session.git_branch, plain(theme.fg)}};
  if (session.git_added > 0) {
    line.push_back(figure(fmt::format(" +{}", session.git_added), plain(theme.ok)));
  }
  if (session.git_modified > 0) {
    line.push_back(figure(fmt::format(" ~{}", session.git_modified),
                          plain(ColorRamp(theme.output_gradient).at(70))));
  }
  // An uncounted session has zeros too, so the flag is tested first; otherwise it would pass for a
  // tree without changes.
  if (!session.git_uncounted && session.git_added == 0 && session.git_modified == 0) {
    line.push_back({' ' + tr(app, "projects.clean"), plain(theme.ok)});
  }
  return line;
}

}  // namespace

void draw_projects_panel(Buffer& buffer, const App& app, Rect area, bool focused) {
  const Theme& theme = app.theme;
  const Rect inner =
      draw_block(buffer, area, panel_block(Panel::Projects, "projects", theme, focused));
  std::vector<Line> lines;
  std::set<std::string_view> seen;
  for (const AgentSession& session : app.sessions) {
    if (std::ssize(lines) >= inner.height) break;
    // Later sessions of a project already listed add nothing. The set holds views into the
    // sessions' own names, which stay put while the loop runs.
    if (!seen.insert(session.project_name).second) continue;
    lines.push_back({{' ' + truncate_to_width(session.project_name, 14), bold(theme.title)}});
    lines.push_back(squeeze(git_line(app, session), 1, inner.width));
  }
  if (lines.empty())
    lines.push_back({{' ' + tr(app, "projects.no_projects"), plain(theme.inactive)}});
  draw_paragraph(buffer, inner, lines);
}

}  // namespace orvex::ui
