/*
 * Draws the top row in two parts: the title with optional figures on the left, and the clock with
 * the session counts on the right. The right part is measured before the figures are chosen,
 * because they may use only what the title and the clock leave.
 */
#include "ui/header.h"

#include <fmt/core.h>

#include "base/version.h"
#include "ui/format.h"
#include "ui/messages.h"

namespace orvex::ui {
namespace {

constexpr int FIGURES_FROM = 81;
/// The least room that the figures leave before the clock.
constexpr int FIGURES_MARGIN = 8;

std::string host_text(const App& app, const HostStats& host) {
  // Percentages are padded to two columns, so the text keeps its width as a load moves between 7%
  // and 42%; 100% adds a column.
  return fmt::format(" {} {:>2.0f}%  {} {:>2.0f}%  {} {:.1f} ", tr(app, "header.cpu"), host.cpu_pct,
                     tr(app, "header.mem"), host.mem_pct, tr(app, "header.load"), host.load1);
}

std::string aggregate_text(const App& app) {
  return fmt::format(" {} Σ{} {}%{:.0f}% ", tr(app, "header.agents"),
                     format_memory_mb(app.total_mem_mb), tr(app, "header.ctx"),
                     app.avg_context_pct);
}

/// The host's and the agents' figures, else the agents' alone, else none.
Line figures(const App& app, int room) {
  const Span aggregate{aggregate_text(app), plain(app.theme.muted)};
  if (app.host) {
    Line both = {{host_text(app, *app.host), plain(app.theme.muted)},
                 {"─", separator_style(app.theme)},
                 aggregate};
    if (line_width(both) <= room) return both;
  }
  // A negative `room` is fine: nothing fits it, and the result is an empty line.
  return tui::line_width({aggregate}) <= room ? Line{aggregate} : Line{};
}

Line clock_and_counts(const App& app) {
  const CivilTime time = local_time(app.now);
  return {{fmt::format(" {:02}:{:02}  ", time.hour, time.minute), plain(app.theme.muted)},
          {fmt::format("{}↑", app.active_count), plain(app.theme.ok)},
          {fmt::format(" {}● ", app.sessions.size()), plain(app.theme.fg)}};
}

}  // namespace

void draw_header(Buffer& buffer, const App& app, Rect area) {
  Line left = {{fmt::format(" orvex v{} ", VERSION), bold(app.theme.title)}};
  const Line right = clock_and_counts(app);
  if (area.width >= FIGURES_FROM) {
    // With a title and a right part of 14 columns each, a width of 100 leaves 100 - 14 - 14 - 8 =
    // 64 for the figures.
    append(left, figures(app, area.width - line_width(left) - line_width(right) - FIGURES_MARGIN));
  }
  draw_line(buffer, area, left);
  draw_line(buffer, area, right, tui::Align::Right);
}

}  // namespace orvex::ui
