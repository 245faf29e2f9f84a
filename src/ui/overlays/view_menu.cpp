/*
 * Shows the hotkeys for the views with the present state of each, and passes the lines to
 * `draw_overlay`. `menu_items` is rebuilt from the app on each draw, so the states are never
 * stale, and `state_span` words and colours them.
 */
#include <fmt/core.h>

#include "base/width.h"
#include "ui/messages.h"
#include "ui/overlays/overlays.h"

namespace orvex::ui {
namespace {

constexpr int LABEL_WIDTH = 22;

struct ViewMenuItem {
  // Only printed here; it has to agree with the key that the app acts on.
  char hotkey;
  std::string_view label_key;
  /// Absent for an action, which has no state.
  std::optional<bool> on;
};

// The order here is the order on the screen. The digits follow the panels, and the action without
// a state comes last.
std::vector<ViewMenuItem> menu_items(const App& app) {
  return {
      {'T', "view.tree_view", app.tree_view},
      {'l', "view.timeline", app.show_timeline},
      {'f', "view.file_audit", app.show_file_audit},
      {'1', "view.context_panel", app.panels.show_context},
      {'2', "view.quota_panel", app.panels.show_quota},
      {'3', "view.tokens_panel", app.panels.show_tokens},
      {'4', "view.projects_panel", app.panels.show_projects},
      {'5', "view.ports_panel", app.panels.show_ports},
      {'6', "view.sessions_panel", app.panels.show_sessions},
      {'7', "view.mcp_servers_panel", app.panels.show_mcp},
      {'M', "view.mcp_session_hide", app.hide_mcp_sessions},
      {'t', "view.cycle_theme", std::nullopt},
  };
}

Span state_span(const App& app, std::optional<bool> on) {
  // Tests whether there is a state at all, not its value: a view that is off holds `false` and
  // passes on to the lines below. It has to come before `*on` is read.
  if (!on) return {tr(app, "view.action"), plain(app.theme.accent)};
  if (*on) return {tr(app, "view.on"), plain(app.theme.ok)};
  return {tr(app, "view.off"), plain(app.theme.inactive)};
}

}  // namespace

void draw_view_menu(Buffer& buffer, const App& app) {
  std::vector<Line> lines;
  for (const ViewMenuItem& item : menu_items(app)) {
    // The hotkey takes five columns and the label is padded to 22, so the states line up from
    // column 27 of the text.
    lines.push_back({{fmt::format("  {}  ", item.hotkey), bold(app.theme.key)},
                     {pad_to_width(tr(app, item.label_key), LABEL_WIDTH), plain(app.theme.fg)},
                     state_span(app, item.on)});
  }
  lines.emplace_back();
  lines.push_back({{tr(app, "view.key_toggle"), plain(app.theme.muted)}});
  // The 12 items, a blank, the hint and two border rows fill the height of 16 exactly, so another
  // item needs a greater one.
  draw_overlay(
      buffer, app,
      {.title_key = "view.title", .min_width = 44, .height = 16, .lines = std::move(lines)});
}

}  // namespace orvex::ui
