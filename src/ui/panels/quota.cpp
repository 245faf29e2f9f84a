#include <fmt/core.h>

#include "base/numbers.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/width.h"
#include "tui/layout.h"
#include "ui/format.h"
#include "ui/messages.h"
#include "ui/meters.h"
#include "ui/panels/panels.h"

namespace orvex::ui {
namespace {

constexpr std::uint64_t QUOTA_STALE_SECS = 600;
/// That of "100%".
constexpr int PERCENT_WIDTH = 4;

struct QuotaAgent {
  AgentCli agent;
  const char* heading;
  /// How to get a record when there is none.
  std::string_view hint_key;
};

constexpr std::array<QuotaAgent, 2> QUOTA_AGENTS = {{
    {AgentCli::Claude, " CLAUDE", "quota.orvex_setup"},
    {AgentCli::Codex, " CODEX", "quota.run_codex"},
}};

struct QuotaWindow {
  std::string label;
  double used_pct;
  std::uint64_t resets_at;
};

/// Those that the record has, their labels equally wide.
std::vector<QuotaWindow> windows_of(const App& app, const RateLimitInfo& record) {
  std::vector<QuotaWindow> windows;
  if (record.five_hour_pct) {
    windows.push_back(
        {format_window_label(app, record.five_hour_window_minutes, tr(app, "quota.5h")),
         *record.five_hour_pct, record.five_hour_resets_at.value_or(0)});
  }
  if (record.seven_day_pct) {
    windows.push_back(
        {format_window_label(app, record.seven_day_window_minutes, tr(app, "quota.7d")),
         *record.seven_day_pct, record.seven_day_resets_at.value_or(0)});
  }
  int widest = 0;
  for (const QuotaWindow& window : windows) widest = std::max(widest, display_width(window.label));
  for (QuotaWindow& window : windows) window.label = ' ' + pad_to_width(window.label, widest);
  return windows;
}

/// In a narrow column the blank before the percentage gives way, then the bar.
Line remaining_line(const Theme& theme, const QuotaWindow& window, int width) {
  const ColorRamp ramp(theme.level_gradient);
  const double remaining = std::clamp(100 - window.used_pct, 0.0, 100.0);
  const int room = std::max(0, width - display_width(window.label));
  const int cells = std::clamp(room - PERCENT_WIDTH, 0, std::clamp(width - 10, 2, 8));
  Line line = {{window.label, plain(theme.muted)}};
  append(line, level_bar(remaining, cells, ramp, theme.bar_empty));
  line.push_back(
      figure(pad_left(fmt::format("{:.0f}%", remaining), std::min(room - cells, PERCENT_WIDTH + 1)),
             plain(ramp.at(window.used_pct))));
  return line;
}

std::vector<Line> column_lines(const App& app, const QuotaAgent& column, int width) {
  const Theme& theme = app.theme;
  const auto record = std::ranges::find_if(app.rate_limits, [&](const RateLimitInfo& info) {
    return equals_ignore_ascii_case(info.source, agent_name(column.agent));
  });
  if (record == app.rate_limits.end()) {
    return {{{column.heading, bold(theme.title)}},
            {{"  — " + tr(app, "quota.no_data"), plain(theme.inactive)}},
            {{' ' + tr(app, column.hint_key), plain(theme.muted)}}};
  }
  const std::uint64_t now = app.now.unix_secs();
  const bool stale = saturating_sub(now, record->updated_at.value_or(now)) > QUOTA_STALE_SECS;
  std::vector<Line> lines = {{{column.heading, bold(stale ? theme.inactive : theme.title)}}};
  for (const QuotaWindow& window : windows_of(app, *record)) {
    const std::string countdown = stale ? "" : format_reset_countdown(app, window.resets_at);
    lines.push_back(remaining_line(theme, window, width));
    lines.push_back({figure("  " + countdown, plain(theme.muted))});
  }
  return lines;
}

Line totals_line(const App& app) {
  const std::string total = format_token_count(total_tokens(app.sessions));
  const std::string rate = format_token_count(app.token_rate_history.per_minute());
  return {figure(fmt::format(" {} {}", tr(app, "quota.total"), total), plain(app.theme.fg)),
          figure(fmt::format(" {}/min", rate), plain(app.theme.muted))};
}

}  // namespace

void draw_quota_panel(Buffer& buffer, const App& app, Rect area, bool focused) {
  const Rect inner =
      draw_block(buffer, area, panel_block(Panel::Quota, "quota", app.theme, focused));
  const Rect body = inner.first_rows(inner.height - 1);
  const std::vector<Rect> columns =
      split_columns(body, {tui::length(body.width / 2), tui::at_least(0)});
  for (std::size_t i = 0; i < QUOTA_AGENTS.size(); ++i) {
    draw_paragraph(buffer, columns[i], column_lines(app, QUOTA_AGENTS[i], columns[i].width));
  }
  draw_line(buffer, inner.below(body.height), totals_line(app));
}

}  // namespace orvex::ui
