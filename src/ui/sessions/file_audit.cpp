/*
 * Lists the files that a session touched, one access per line with a letter for its kind and the
 * turn it happened in. The heading counts accesses and distinct paths over the whole audit, also
 * those that the pane has no room for.
 */
#include <fmt/core.h>

#include <unordered_set>

#include "base/width.h"
#include "ui/messages.h"
#include "ui/sessions/panes.h"

namespace orvex::ui {
namespace {

std::size_t unique_file_count(const std::vector<FileAccess>& audit) {
  // The set holds views into the audit's paths, so no path is copied; it is gone before the audit
  // could change.
  std::unordered_set<std::string_view> paths(audit.size());
  for (const FileAccess& access : audit) paths.insert(access.path);
  return paths.size();
}

Line access_line(const Theme& theme, const FileAccess& access, int width) {
  // In the order of `FileAccessKind`.
  const std::array<Span, 3> letters = {{{"  R ", plain(theme.accent)},
                                        {"  W ", plain(theme.border_usage)},
                                        {"  E ", plain(theme.ok)}}};
  // At least 5 cells are set aside for the turn, so that paths get equal room up to turn 999. At a
  // width of 40 the path may take 31 cells, and 30 when the turn is 1234.
  const std::string turn = fmt::format(" t{}", access.turn);
  return {letters[static_cast<std::size_t>(access.kind)],
          {truncate_to_width(access.path, width - 4 - std::max(5, display_width(turn))),
           plain(theme.fg)},
          {turn, plain(theme.inactive)}};
}

}  // namespace

void draw_file_audit_pane(Buffer& buffer, const App& app, const AgentSession& session, Rect area) {
  const std::vector<FileAccess>& audit = session.file_audit;
  std::vector<Line> lines = {
      {{fmt::format(" {} ({} accesses, {} unique files)", tr(app, "detail.file_audit"),
                    audit.size(), unique_file_count(audit)),
        bold(app.theme.title)}}};
  // The audit is walked from its end, and the heading already counts towards the height.
  for (auto access = audit.rbegin(); access != audit.rend() && std::ssize(lines) < area.height;
       ++access) {
    lines.push_back(access_line(app.theme, *access, area.width));
  }
  draw_paragraph(buffer, area, lines);
}

}  // namespace orvex::ui
