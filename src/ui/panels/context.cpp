/*
 * Shows how fast tokens are used and how full each session's context is. With at least two rows
 * inside the frame, `draw_context_panel` puts the rate graph at the left and the session table at
 * the right; with fewer it falls back to `compact_line`. The graph is scaled to its own largest
 * sample, while the meters in the table show percentages of a fixed range. Both take their colours
 * from the theme's level gradient.
 */
#include <fmt/core.h>

#include <cmath>

#include "base/text.h"
#include "base/width.h"
#include "tui/layout.h"
#include "ui/format.h"
#include "ui/messages.h"
#include "ui/meters.h"
#include "ui/panels/panels.h"

namespace orvex::ui {
namespace {

constexpr double CONTEXT_WARN_PCT = 75;
constexpr double CONTEXT_ALERT_PCT = 90;
constexpr int COLUMN_WIDTH = 10;

std::string rate_text(const App& app) {
  return format_token_count(app.token_rate_history.per_minute()) + "/min";
}

Line compact_line(const App& app) {
  const Theme& theme = app.theme;
  return {
      {' ' + tr(app, "context.rate") + ' ', plain(theme.muted)},
      figure(rate_text(app), plain(theme.level_gradient.mid)),
      {"  " + tr(app, "context.total") + ' ', plain(theme.muted)},
      figure(format_token_count(total_tokens(app.sessions)), plain(theme.fg)),
      figure(fmt::format("  {} {}", app.active_count, tr(app, "context.active")), plain(theme.ok))};
}

/// In fractions of the largest sample.
std::vector<double> normalised_samples(const TokenRateHistory& history) {
  std::vector<double> samples(history.samples.begin(), history.samples.end());
  // Starting at 1 avoids a division by zero when the history is empty or all zeros, and keeps
  // samples below 1 from being stretched to the full height. Samples of 200, 50 and 400 become
  // 0.5, 0.125 and 1.
  double scale = 1.0;
  for (const double sample : samples) scale = std::fmax(scale, sample);
  for (double& sample : samples) sample /= scale;
  return samples;
}

void draw_rate_graph(Buffer& buffer, const App& app, Rect area) {
  const Theme& theme = app.theme;
  const ColorRamp ramp(theme.level_gradient);
  const std::vector<double> samples = normalised_samples(app.token_rate_history);
  const double newest = samples.empty() ? 0.0 : samples.back();
  // The rate is coloured by the newest sample relative to the largest one: 50 after a peak of 200
  // takes step 25 of the ramp.
  draw_line(buffer, area,
            {{tr(app, "context.token_rate"), plain(theme.muted)},
             figure("  " + rate_text(app), plain(ramp.at(newest * 100)))});

  // The first row holds the rate and the last the total, so 8 rows leave 6 for the graph. In an
  // area of 2 rows the graph still gets one, and none is left for the total.
  const Rect graph = area.below(1).first_rows(std::max(area.height - 2, 1)).inset(1, 0);
  draw_paragraph(buffer, graph,
                 braille_area_chart(samples, graph.width, graph.height, ramp, theme.muted));
  draw_line(buffer, area.below(1 + graph.height),
            {figure(' ' + format_token_count(total_tokens(app.sessions)), plain(theme.fg)),
             {' ' + tr(app, "context.total"), plain(theme.muted)}});
}

std::string_view warning_mark(double percent) {
  // The higher bound is tested first, and both bounds are inclusive: 75 gives "!" and 90 gives
  // "⚠".
  if (percent >= CONTEXT_ALERT_PCT) return "⚠";
  return percent >= CONTEXT_WARN_PCT ? "!" : "";
}

Line meter(const Theme& theme, double percent, int cells) {
  const ColorRamp ramp(theme.level_gradient);
  Line line = gradient_bar(percent, cells, ramp, theme.bar_empty);
  // The number is padded to three places, so the percent signs line up from 0 to 100.
  line.push_back(
      figure(fmt::format(" {:>3.0f}%{}", percent, warning_mark(percent)), plain(ramp.at(percent))));
  return line;
}

Line window_cell(const Theme& theme, const AgentSession& session, int width) {
  const Style muted = plain(theme.muted);
  const std::string compactions =
      session.compaction_count > 0 ? fmt::format(" C{}", session.compaction_count) : "";
  // A window of 0 tokens is not printed. The compaction mark then stands alone, without the blank
  // that would part it from the figure.
  if (session.context_window == 0) return {{std::string(trim(compactions)), muted}};
  return {
      figure(format_token_count(session.context_window, width - display_width(compactions)), muted),
      figure(compactions, muted)};
}

void draw_context_table(Buffer& buffer, const App& app, Rect area) {
  const Theme& theme = app.theme;
  const std::vector<Rect> columns = split_columns(
      area, {tui::length(COLUMN_WIDTH), tui::at_least(COLUMN_WIDTH), tui::length(COLUMN_WIDTH)}, 1);
  // What three columns of the minimum width leave over goes to the meter, within 4 to 20 cells: an
  // area 44 wide gives 14.
  const int meter_cells = std::clamp(area.width - 3 * COLUMN_WIDTH, 4, 20);

  std::vector<tui::TableRow> rows(1);
  for (const auto* key : {"context.project", "context.context", "context.window"}) {
    rows[0].cells.push_back({{tr(app, key), bold(theme.fg)}});
  }
  for (const AgentSession& session : app.sessions) {
    // `rows` already holds the heading, so an area 5 rows high shows at most 4 sessions.
    if (std::ssize(rows) >= area.height) break;
    rows.push_back({{{{session.project_name, plain(theme.title)}},
                     meter(theme, session.context_percent, meter_cells),
                     window_cell(theme, session, columns[2].width)}});
  }
  draw_table(buffer, area, columns, rows);
  if (app.sessions.empty()) {
    // Goes in the row under the heading, which is drawn even without sessions.
    draw_line(buffer, area.below(1),
              {{tr(app, "context.no_active_sessions"), plain(theme.inactive)}});
  }
}

}  // namespace

void draw_context_panel(Buffer& buffer, const App& app, Rect area, bool focused) {
  const Rect inner =
      draw_block(buffer, area, panel_block(Panel::Context, "context", app.theme, focused));
  // One row cannot hold both the table's heading and a session, nor the graph with its captions.
  if (inner.height < 2) return draw_line(buffer, inner, compact_line(app));
  const std::vector<Rect> parts = split_columns(inner, {tui::percentage(65), tui::percentage(35)});
  draw_rate_graph(buffer, app, parts[0]);
  draw_context_table(buffer, app, parts[1]);
}

}  // namespace orvex::ui
