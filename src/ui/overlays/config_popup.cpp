/*
 * Lays out the settings box: a row for the theme, one for each panel with its state, and a line of
 * hints, which `draw_overlay` then frames and centres. It only reads the app's state. The row
 * numbers given to `setting_line` are those that `config_cursor` counts in: 0 is the theme and
 * panel `i` is row `i + 1`.
 */
#include <fmt/core.h>

#include "base/version.h"
#include "base/width.h"
#include "ui/messages.h"
#include "ui/overlays/overlays.h"

namespace orvex::ui {
namespace {

constexpr int LABEL_WIDTH = 22;
constexpr int VALUE_WIDTH = 10;

/// In the order of `PANELS_BY_NUMBER`.
constexpr std::array PANEL_LABELS = {
    "config.context_panel", "config.quota_panel",    "config.tokens_panel", "config.projects_panel",
    "config.ports_panel",   "config.sessions_panel", "config.mcp_panel"};

Line setting_line(const App& app, std::size_t row, std::string_view label_key,
                  std::string_view value, Rgb value_color) {
  // The selection style replaces the value's own colour too. Both markers are two columns wide, so
  // the labels stay aligned.
  const bool current = row == app.config_cursor;
  const Style selected = selection_style(app.theme);
  return {{(current ? "> " : "  ") + pad_to_width(tr(app, label_key), LABEL_WIDTH),
           current ? selected : plain(app.theme.fg)},
          {pad_to_width(value, VALUE_WIDTH), current ? selected : plain(value_color)}};
}

}  // namespace

void draw_config_popup(Buffer& buffer, const App& app) {
  const Theme& theme = app.theme;
  std::vector<Line> lines = {{}, setting_line(app, 0, "config.theme", theme.name, theme.accent)};
  for (std::size_t i = 0; i < PANELS_BY_NUMBER.size(); ++i) {
    const bool on = app.panels[PANELS_BY_NUMBER[i]];
    // The label is found by index alone, so a change to the order or number of panels must be made
    // in both arrays.
    lines.push_back(setting_line(app, i + 1, PANEL_LABELS[i],
                                 tr(app, on ? "config.on" : "config.off"),
                                 on ? theme.ok : theme.inactive));
  }
  lines.emplace_back();
  lines.push_back({{fmt::format(" orvex v{}  {}  {}", VERSION, tr(app, "config.change"),
                                tr(app, "config.close")),
                    plain(theme.muted)}});
  draw_overlay(
      buffer, app,
      {.title_key = "config.title", .min_width = 50, .height = 15, .lines = std::move(lines)});
}

}  // namespace orvex::ui
