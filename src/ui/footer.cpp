#include "ui/footer.h"

#include <fmt/core.h>

#include <limits>

#include "base/numbers.h"
#include "base/width.h"
#include "ui/messages.h"

namespace orvex::ui {
namespace {

constexpr int MEDIUM_FROM = 71;
constexpr int FULL_FROM = 81;
constexpr std::uint64_t STATUS_SHOWN_MS = 3000;
constexpr unsigned PEAK_START_UTC_HOUR = 12;
constexpr unsigned PEAK_END_UTC_HOUR = 18;

struct KeyHint {
  const char* key;
  /// A message key, or a word that is the same in every language.
  std::string_view description;
  int from_width = 0;
  int below_width = std::numeric_limits<int>::max();
};

constexpr std::array<KeyHint, 9> KEY_HINTS = {{
    {" ↑↓", "footer.select"},
    {"↵", "footer.jump", MEDIUM_FROM},
    {"←→", "tabs", 0, FULL_FROM},
    {"x", "footer.kill", MEDIUM_FROM},
    {"/", "footer.filter"},
    {"v", "footer.view", MEDIUM_FROM},
    {"c", "footer.config", FULL_FROM},
    {"?", "footer.help", MEDIUM_FROM},
    {"q", "footer.quit"},
}};

Line key_hints(const App& app, int width) {
  Line line;
  for (const KeyHint& hint : KEY_HINTS) {
    if (width < hint.from_width || width >= hint.below_width) continue;
    line.push_back({hint.key, plain(app.theme.key)});
    line.push_back({' ' + tr(app, hint.description) + ' ', plain(app.theme.fg)});
  }
  return line;
}

Span status_item(const App& app) {
  if (!app.filter.empty()) return {" /" + app.filter + ' ', plain(app.theme.alert)};
  if (app.status && saturating_sub(app.now.steady_ms, app.status->set_at) < STATUS_SHOWN_MS) {
    return figure(' ' + app.status->text + ' ', plain(app.theme.alert));
  }
  return {tr(app, "footer.auto"), plain(app.theme.inactive)};
}

Line peak_hours_marker(const App& app) {
  const CivilTime time = utc_time(app.now);
  if (time.hour < PEAK_START_UTC_HOUR || time.hour >= PEAK_END_UTC_HOUR) return {};
  const unsigned minutes_left = (PEAK_END_UTC_HOUR - time.hour) * 60 - time.minute;
  return {figure(fmt::format(" ⚡{} ({} {}h{:02}m) ", tr(app, "footer.peak_hours"),
                             tr(app, "footer.resets_in"), minutes_left / 60, minutes_left % 60),
                 plain(app.theme.warning))};
}

std::string session_count(const App& app) {
  const std::size_t visible = app.visible_sessions().size();
  const std::string total = fmt::format("{} {}", app.sessions.size(), tr(app, "footer.sessions"));
  return app.filter_input || visible < app.sessions.size() ? fmt::format("{}/{}", visible, total)
                                                           : total;
}

Line filter_prompt(const App& app, int width) {
  const std::string start = " /";
  std::string end = "_  " + session_count(app);
  if (width >= FULL_FROM) end += fmt::format("  ({})", tr(app, "footer.esc_clear"));
  const int room = width - display_width(start) - display_width(end);
  return {{start, plain(app.theme.key)},
          {truncate_to_width(app.filter, room), plain(app.theme.title)},
          {end, plain(app.theme.inactive)}};
}

}  // namespace

void draw_footer(Buffer& buffer, const App& app, Rect area) {
  if (app.filter_input) return draw_line(buffer, area, filter_prompt(app, area.width));
  Line line = key_hints(app, area.width);
  if (area.width >= FULL_FROM) {
    line.push_back(status_item(app));
    append(line, peak_hours_marker(app));
  }
  draw_line(buffer, area, line);
  const Line count = {{session_count(app), plain(app.theme.muted)}};
  if (line_width(line) + line_width(count) < area.width) {
    draw_line(buffer, area, count, tui::Align::Right);
  }
}

}  // namespace orvex::ui
