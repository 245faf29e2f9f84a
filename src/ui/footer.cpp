/*
 * Builds the bottom row of the screen as styled spans and draws it. The status message is worked
 * out first, because both branches must make room for it: while a filter is being typed the prompt
 * takes the row, otherwise key hints and a status item do. Each branch offers its candidates from
 * fullest to barest and lets the width choose. The session count comes last and gets only room
 * that is left over.
 */
#include "ui/footer.h"

#include <fmt/core.h>

#include <limits>

#include "base/numbers.h"
#include "ui/messages.h"

namespace orvex::ui {
namespace {

// Both bounds are inclusive: 70 columns still get the short form, 71 the medium one and 81 the
// full one.
constexpr int MEDIUM_FROM = 71;
constexpr int FULL_FROM = 81;
constexpr std::uint64_t STATUS_SHOWN_MS = 3000;
constexpr unsigned PEAK_START_UTC_HOUR = 12;
constexpr unsigned PEAK_END_UTC_HOUR = 18;

struct KeyHint {
  const char* key;
  /// A message key, or a word that is the same in every language.
  std::string_view description;
  // Inclusive, while `below_width` is exclusive, so hints can change over at one bound: 80 columns
  // show the tabs hint, 81 the config hint instead.
  int from_width = 0;
  int below_width = std::numeric_limits<int>::max();
};

// The order here is the order on screen. `tabs` has no entry in the message table, so `tr` hands
// it back unchanged.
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

/// Empty unless one is fresh.
Line status_message(const App& app) {
  // A message set at 10000 shows until 12999 and is gone at 13000. The subtraction saturates, so a
  // `set_at` ahead of the clock counts as age 0 and does not wrap to a huge age.
  if (!app.status || saturating_sub(app.now.steady_ms, app.status->set_at) >= STATUS_SHOWN_MS) {
    return {};
  }
  return {{' ' + app.status->text, plain(app.theme.alert)}, {" "}};
}

Line peak_hours_marker(const App& app) {
  const CivilTime time = utc_time(app.now);
  if (time.hour < PEAK_START_UTC_HOUR || time.hour >= PEAK_END_UTC_HOUR) return {};
  // At 14:30 UTC this is (18 - 14) * 60 - 30 = 210, shown as 3h30m. The check above keeps it
  // between 1 and 360.
  const unsigned minutes_left = (PEAK_END_UTC_HOUR - time.hour) * 60 - time.minute;
  const Style style = plain(app.theme.warning);
  return {figure(" ⚡" + tr(app, "footer.peak_hours"), style),
          figure(fmt::format(" ({} {}h{:02}m)", tr(app, "footer.resets_in"), minutes_left / 60,
                             minutes_left % 60),
                 style)};
}

std::string session_count(const App& app) {
  const std::size_t visible = app.visible_sessions().size();
  const std::string total = fmt::format("{} {}", app.sessions.size(), tr(app, "footer.sessions"));
  // While a filter is typed the pair stays even if every session matches, as in 12/12.
  return app.filter_input || visible < app.sessions.size() ? fmt::format("{}/{}", visible, total)
                                                           : total;
}

/// The message follows as much of the prompt as leaves it whole.
Line filter_prompt(const App& app, const Line& message, int width) {
  const Style inactive = plain(app.theme.inactive);
  const Line typed = {
      {" /", plain(app.theme.key)}, {app.filter, plain(app.theme.title)}, {"_", inactive}};
  std::string end = "  " + session_count(app);
  if (width >= FULL_FROM) end += fmt::format("  ({})", tr(app, "footer.esc_clear"));
  const Line prompt = squeeze(typed + Line{{end, inactive}}, 1, width);
  return tui::first_that_fits({prompt + message, typed + message, message}, width);
}

/// The key hints give way to the message, and then the filter does.
Line hints_and_status(const App& app, const Line& message, int width) {
  const bool full = width >= FULL_FROM;
  const Line hints = key_hints(app, width);
  Line item;
  if (full && !app.filter.empty()) {
    item = {{" /" + app.filter + ' ', plain(app.theme.alert)}};
  } else if (full && message.empty()) {
    item = {{tr(app, "footer.auto"), plain(app.theme.inactive)}};
  }
  const Line line = message.empty() ? hints + item
                                    : tui::first_that_fits(
                                          {hints + item + message, item + message, message}, width);
  // Added after the fitting, as figures, so that a tight row drops a part whole instead of cutting
  // the time.
  return full ? line + peak_hours_marker(app) : line;
}

}  // namespace

void draw_footer(Buffer& buffer, const App& app, Rect area) {
  const Line message = status_message(app);
  if (app.filter_input) return draw_line(buffer, area, filter_prompt(app, message, area.width));
  const Line line = hints_and_status(app, message, area.width);
  draw_line(buffer, area, line);
  const Line count = {{session_count(app), plain(app.theme.muted)}};
  // Strictly less, so at least one blank column parts the two.
  if (line_width(line) + line_width(count) < area.width) {
    draw_line(buffer, area, count, tui::Align::Right);
  }
}

}  // namespace orvex::ui
