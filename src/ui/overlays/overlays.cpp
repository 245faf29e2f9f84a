#include "ui/overlays/overlays.h"

#include "ui/messages.h"

namespace orvex::ui {

void draw_overlay(Buffer& buffer, const App& app, const Overlay& overlay) {
  const Rect screen = buffer.area();
  const Rect room = screen.inset(2, 2);
  const int width = std::min(overlay.width, room.width);
  const int height = std::min(overlay.height, room.height);
  const Rect box{(screen.width - width) / 2, (screen.height - height) / 2, width, height};
  buffer.clear(box, {app.theme.fg, app.theme.bg});
  const Rect inner = draw_block(buffer, box,
                                {.border = plain(app.theme.border_usage),
                                 .title = {{tr(app, overlay.title_key), bold(app.theme.title)}},
                                 .title_align = tui::Align::Center});
  draw_paragraph(buffer, inner.inset(1, 0), overlay.lines);
}

void draw_overlays(Buffer& buffer, const App& app) {
  if (app.config_open) draw_config_popup(buffer, app);
  if (app.view_menu_open) draw_view_menu(buffer, app);
  if (app.help_open) draw_help_overlay(buffer, app);
}

}  // namespace orvex::ui
