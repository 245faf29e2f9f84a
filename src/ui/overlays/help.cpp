/*
 * Lists the keys under section headings and ends with a hint on how to close the box. Each row of
 * the table becomes one line through `help_line`, and `draw_overlay` sizes and places the result.
 */
#include "base/width.h"
#include "ui/messages.h"
#include "ui/overlays/overlays.h"

namespace orvex::ui {
namespace {

/// Leaves the longest text whole on a screen of 80 columns.
constexpr int KEYS_WIDTH = 10;

struct HelpRow {
  /// Empty for a section's heading.
  std::string_view keys;
  std::string_view message_key;
};

// The size is written out, so it changes with the rows: too small does not compile, and too large
// adds rows with empty keys.
constexpr std::array<HelpRow, 20> HELP_ROWS = {{
    {"", "help.navigation"},
    {"↑↓ / j k", "help.select_session"},
    {"↵", "help.jump_tmux"},
    {"/", "help.filter"},
    {"Esc", "help.clear_filter"},

    {"", "help.actions"},
    {"x", "help.kill_session"},
    {"X", "help.kill_orphans"},
    {"r", "help.refresh"},
    {"q", "help.quit"},

    {"", "help.views"},
    {"v", "help.view_menu"},
    {"c", "help.open_config"},
    {"t / T", "help.cycle_theme"},
    {"l", "help.toggle_timeline"},
    {"f", "help.toggle_file_audit"},
    {"1-7", "help.toggle_panels"},
    {"M", "help.mcp_suppress"},

    {"", "help.help"},
    {"?", "help.this_help"},
}};

Line help_line(const App& app, const HelpRow& row) {
  const std::string text = tr(app, row.message_key);
  if (row.keys.empty()) return {{text, bold(app.theme.title)}};
  // Keys are indented by two columns under their heading and padded, so that the descriptions
  // start in one column.
  return {{"  " + pad_to_width(row.keys, KEYS_WIDTH), plain(app.theme.key)},
          {text, plain(app.theme.fg)}};
}

}  // namespace

void draw_help_overlay(Buffer& buffer, const App& app) {
  // The height is fixed: 20 rows, a blank, the hint and two border rows make 24. A new row needs a
  // greater height as well.
  Overlay overlay{.title_key = "help.title", .min_width = 60, .height = 24};
  for (const HelpRow& row : HELP_ROWS) overlay.lines.push_back(help_line(app, row));
  overlay.lines.emplace_back();
  overlay.lines.push_back({{tr(app, "help.press_key"), plain(app.theme.muted)}});
  draw_overlay(buffer, app, overlay);
}

}  // namespace orvex::ui
