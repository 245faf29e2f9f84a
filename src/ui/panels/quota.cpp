/*
 * Shows how much of their rate limits the two agents have left, with a row of token totals at the
 * bottom. Data flows from the app's rate limit records through windows_of into entries, pairs of a
 * line and an optional remark, which entries_of builds without knowing the layout. Two drawing
 * functions then place the same entries differently: in columns with remarks underneath, or
 * stacked with remarks alongside. draw_quota_panel picks between them by whether the setup hints
 * would fit half the width.
 */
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

// A record exactly this old still counts as fresh, since the test is for a greater age.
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
  std::optional<std::uint64_t> resets_at;
};

/// Those that the record has, their labels equally wide.
std::vector<QuotaWindow> windows_of(const App& app, const RateLimitInfo& record) {
  std::vector<QuotaWindow> windows;
  if (record.five_hour_pct) {
    windows.push_back(
        {format_window_label(app, record.five_hour_window_minutes, tr(app, "quota.5h")),
         *record.five_hour_pct, record.five_hour_resets_at});
  }
  if (record.seven_day_pct) {
    windows.push_back(
        {format_window_label(app, record.seven_day_window_minutes, tr(app, "quota.7d")),
         *record.seven_day_pct, record.seven_day_resets_at});
  }
  // The labels may be translated or derived from the window's minutes, so their width is measured
  // in cells first. Padding to the widest makes the bars of both windows start in the same column.
  int widest = 0;
  for (const QuotaWindow& window : windows) widest = std::max(widest, display_width(window.label));
  for (QuotaWindow& window : windows) window.label = ' ' + pad_to_width(window.label, widest);
  return windows;
}

/// In a narrow column the blank before the percentage gives way, then the bar.
Line remaining_line(const App& app, const QuotaWindow& window, int width) {
  const Theme& theme = app.theme;
  Line line = {{window.label, plain(theme.muted)}};
  // Once the window has reset, the recorded percentage belongs to the one before, so a dash
  // replaces the bar and figure.
  if (has_reset(window.resets_at, app.now))
    return line + Line{{' ' + tr(app, "misc.dash"), plain(theme.inactive)}};
  const ColorRamp ramp(theme.level_gradient);
  const double remaining = std::clamp(100 - window.used_pct, 0.0, 100.0);
  // With a width of 20 and a label of 3 cells, the room is 17, the bar gets 8 cells and the figure
  // is padded to 5, which leaves a blank before "100%". At a width of 9 the room is 6, the bar
  // gets 2 and the figure 4, so the blank is gone. At 7 the bar has no cells left.
  const int room = std::max(0, width - display_width(window.label));
  const int cells = std::clamp(room - PERCENT_WIDTH, 0, std::clamp(width - 10, 2, 8));
  append(line, level_bar(remaining, cells, ramp, theme.bar_empty));
  // The figure tells what remains, but its colour is looked up by what is used: 90 used prints
  // "10%" in the colour at 90.
  line.push_back(
      figure(pad_left(fmt::format("{:.0f}%", remaining), std::min(room - cells, PERCENT_WIDTH + 1)),
             plain(ramp.at(window.used_pct))));
  return line;
}

/// In a narrow column the word gives way, then the blanks.
Line countdown_line(const App& app, const QuotaWindow& window, int width) {
  // A missing reset time counts as 0, so it ends up like one that has passed: no seconds left and
  // an empty line.
  const std::uint64_t secs = saturating_sub(window.resets_at.value_or(0), app.now.unix_secs());
  if (secs == 0) return {};
  const Style muted = plain(app.theme.muted);
  const std::string left = format_time_left(app, secs);
  // The forms stand from widest to narrowest, as the first that fits is taken.
  return tui::first_that_fits({{{fmt::format("  {} {}", tr(app, "quota.in"), left), muted}},
                               {{"  " + left, muted}},
                               {{' ' + replace_all(left, " ", ""), muted}}},
                              width);
}

// The result points into the app's own list, so it holds only as long as that list is unchanged.
// Null means that the agent has no record, which callers use to choose the hint and the order.
const RateLimitInfo* record_of(const App& app, const QuotaAgent& agent) {
  const auto record = std::ranges::find_if(app.rate_limits, [&](const RateLimitInfo& info) {
    return equals_ignore_ascii_case(info.source, agent_name(agent.agent));
  });
  return record == app.rate_limits.end() ? nullptr : &*record;
}

/// A line, and what stands under or beside it.
struct Entry {
  Line line;
  // No remark and an empty one differ: side by side, an empty line still takes a row, while
  // nullopt takes none.
  std::optional<Line> remark;
};

Line hint_line(const App& app, const QuotaAgent& agent) {
  return {{' ' + tr(app, agent.hint_key), plain(app.theme.muted)}};
}

std::vector<Entry> entries_of(const App& app, const QuotaAgent& agent, int width) {
  const Theme& theme = app.theme;
  const RateLimitInfo* record = record_of(app, agent);
  if (record == nullptr) {
    const Line no_data = {{"  — " + tr(app, "quota.no_data"), plain(theme.inactive)}};
    // The notice is the heading's remark, so it stands beside the heading when stacked and under
    // it in columns. The hint is an entry without a remark.
    return {{{{agent.heading, bold(theme.title)}}, no_data}, {hint_line(app, agent)}};
  }
  const std::uint64_t now = app.now.unix_secs();
  // A record without an update time is taken as updated now, hence never stale, and one dated in
  // the future has age 0.
  const bool stale = saturating_sub(now, record->updated_at.value_or(now)) > QUOTA_STALE_SECS;
  std::vector<Entry> entries = {{{{agent.heading, bold(stale ? theme.inactive : theme.title)}}}};
  for (const QuotaWindow& window : windows_of(app, *record)) {
    // A stale record keeps its percentages but loses its countdowns. The empty line in their place
    // holds the row, so that the columns of a stale and a fresh agent stay level.
    entries.push_back(
        {remaining_line(app, window, width), stale ? Line{} : countdown_line(app, window, width)});
  }
  return entries;
}

/// A column per agent, each remark under its line.
void draw_side_by_side(Buffer& buffer, const App& app, Rect area) {
  const std::vector<Rect> columns =
      split_columns(area, {tui::length(area.width / 2), tui::at_least(0)});
  for (std::size_t i = 0; i < QUOTA_AGENTS.size(); ++i) {
    std::vector<Line> lines;
    for (const auto& [line, remark] : entries_of(app, QUOTA_AGENTS[i], columns[i].width)) {
      lines.push_back(line);
      if (remark) lines.push_back(*remark);
    }
    draw_paragraph(buffer, columns[i], lines);
  }
}

/// One agent under the other, each remark beside its line. Figures come before hints, as a low
/// panel shows only the first lines.
void draw_stacked(Buffer& buffer, const App& app, Rect area) {
  auto agents = QUOTA_AGENTS;
  // The agents are a local copy because the constant cannot be reordered. They swap only if the
  // second has a record and the first has none.
  if (!record_of(app, agents[0]) && record_of(app, agents[1])) std::ranges::reverse(agents);
  std::vector<Line> lines;
  for (const QuotaAgent& agent : agents) {
    // Lines are fitted to half the width, so that the remark has the other half.
    for (const auto& [line, remark] : entries_of(app, agent, area.width / 2)) {
      lines.push_back(line + remark.value_or(Line{}));
    }
  }
  draw_paragraph(buffer, area, lines);
}

// An agent with a record shows no hint, so its hint's width does not matter. Half the width here
// has to match the column split in draw_side_by_side.
bool hints_fit_columns(const App& app, int width) {
  return std::ranges::all_of(QUOTA_AGENTS, [&](const QuotaAgent& agent) {
    return record_of(app, agent) || line_width(hint_line(app, agent)) <= width / 2;
  });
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
  // The last row is kept back for the totals, whichever layout fills the rest.
  const Rect body = inner.first_rows(inner.height - 1);
  if (hints_fit_columns(app, body.width)) {
    draw_side_by_side(buffer, app, body);
  } else {
    draw_stacked(buffer, app, body);
  }
  draw_line(buffer, inner.below(body.height), totals_line(app));
}

}  // namespace orvex::ui
