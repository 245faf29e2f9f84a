/*
 * Frames and centres the popups and draws those that are open over what the buffer already holds.
 * Each popup prepares its lines and calls `draw_overlay`, which does the placing.
 */
#include "ui/overlays/overlays.h"

#include "ui/messages.h"

namespace orvex::ui {
namespace {

/// The border and a blank, on both sides.
constexpr int FRAME_WIDTH = 4;

}  // namespace

void draw_overlay(Buffer& buffer, const App& app, const Overlay& overlay) {
  const Rect screen = buffer.area();
  int width = overlay.min_width;
  // A line of 70 columns asks for a box of 74; the screen's width caps it afterwards.
  for (const Line& line : overlay.lines) width = std::max(width, line_width(line) + FRAME_WIDTH);
  width = std::min(width, screen.width);
  const int height = std::min(overlay.height, screen.height);
  const Rect box{(screen.width - width) / 2, (screen.height - height) / 2, width, height};
  // Clears the box before the frame and the text are drawn, or the panels beneath would show in
  // its gaps.
  buffer.clear(box, {app.theme.fg, app.theme.bg});
  const Rect inner = draw_block(buffer, box,
                                {.border = plain(app.theme.border_usage),
                                 .title = {{tr(app, overlay.title_key), bold(app.theme.title)}},
                                 .title_align = tui::Align::Center});
  // This inset is the blank that `FRAME_WIDTH` counts on each side.
  draw_paragraph(buffer, inner.inset(1, 0), overlay.lines);
}

void draw_overlays(Buffer& buffer, const App& app) {
  if (app.config_open) draw_config_popup(buffer, app);
  if (app.view_menu_open) draw_view_menu(buffer, app);
  if (app.help_open) draw_help_overlay(buffer, app);
}

}  // namespace orvex::ui
