/*
 * Turns one input event into a change of the App. handle_event gives the kill keys to KillKeys and
 * lets any other event take back a pending kill before it acts. Keys then go to the handler of the
 * mode that the App's flags show, and clicks go through the hit test to the part of the screen
 * they fell on. The handlers keep no state of their own, so the flags they set decide where the
 * next key goes.
 */
#include "cli/key_map.h"

#include <algorithm>

#include "app/summaries.h"
#include "ui/hit_test.h"

namespace orvex {
namespace {

using tui::Key;
namespace key = tui::key;

/// The keys that the view menu lists, which work without it too.
void view_key(App& app, Key pressed) {
  switch (pressed) {
    case 'M': return app.toggle_mcp_suppression();
    case 't': return app.cycle_theme();
    case 'T': app.tree_view = !app.tree_view; return;
    case 'f': app.show_file_audit = !app.show_file_audit; return;
    case 'l': app.show_timeline = !app.show_timeline; return;
    default:
      // The digit's value is the panel number: '3' - '0' gives 3.
      if (pressed >= '0' && pressed <= '9') app.toggle_panel(pressed - '0');
  }
}

void view_menu_key(App& app, Key pressed) {
  // Other keys leave the menu open, so several settings can be switched in a row.
  if (pressed != key::ESCAPE && pressed != 'v') return view_key(app, pressed);
  app.view_menu_open = false;
}

void config_key(App& app, Key pressed) {
  switch (pressed) {
    case key::UP:
    // The cursor is unsigned, so it is raised to 1 before the subtraction: 0 stays 0, and 3
    // becomes 2.
    case 'k': app.config_cursor = std::max<std::size_t>(app.config_cursor, 1) - 1; return;
    case key::DOWN:
    // The last position is the number of panels itself, one past the last panel's index: with
    // seven panels the cursor runs from 0 to 7, which makes eight rows.
    case 'j': app.config_cursor = std::min(app.config_cursor + 1, PANELS_BY_NUMBER.size()); return;
    case key::ENTER:
    case ' ': return app.config_toggle_selected();
    case key::ESCAPE:
    case 'c':
    case 'q': app.config_open = false; return;
    default: return;
  }
}

void filter_key(App& app, Key pressed) {
  switch (pressed) {
    case key::BACKSPACE: return app.filter_backspace();
    case key::UP: return app.select_prev();
    case key::DOWN: return app.select_next();
    // Escape drops the filter and then leaves the line as Enter does, while Enter keeps the filter
    // in force.
    case key::ESCAPE: app.filter.clear(); [[fallthrough]];
    case key::ENTER: app.filter_input = false; return;
    default:
      // Letters are text here, so k, j and q neither move nor quit; only the arrow keys change the
      // selection.
      if (tui::is_character(pressed)) app.filter_push(pressed);
  }
}

void jump(App& app, bool exit_on_jump) {
  const JumpResult result = app.jump_to_selected();
  // The jump may have taken a while, so the time is brought up to date before a status is set.
  app.now = platform::read_clock();
  if (result.kind == JumpResult::Kind::Failed) app.set_status(result.text);
  // A failed jump leaves the program running, whatever the option says.
  if (result.kind == JumpResult::Kind::Jumped) app.quit = exit_on_jump;
}

/// The keys that reach outside the program, but for the kill keys.
void live_key(App& app, Key pressed, bool exit_on_jump) {
  switch (pressed) {
    case key::ENTER: return jump(app, exit_on_jump);
    case 'r': return refresh_with_titles(app);
    default: return;
  }
}

void normal_key(App& app, Key pressed) {
  switch (pressed) {
    case 'q': app.quit = true; return;
    case key::LEFT:
    case key::BACK_TAB: return app.prev_tab();
    case key::RIGHT:
    case key::TAB: return app.next_tab();
    case key::UP:
    case 'k': return app.select_prev();
    case key::DOWN:
    case 'j': return app.select_next();
    case '+':
    // '=' is '+' without Shift on many keyboards, so both zoom.
    case '=': app.zoomed_panel = app.effective_focused_panel(); return;
    case '-': app.zoomed_panel.reset(); return;
    case '/': app.filter_input = true; return;
    // This is how a filter that was kept with Enter is removed.
    case key::ESCAPE: app.filter.clear(); return;
    case '?': app.help_open = true; return;
    case 'v': app.view_menu_open = true; return;
    case 'c':
      app.config_open = true;
      app.config_cursor = 0;
      return;
    case 'w': return app.focus_tab(Tab::Work);
    case 'u': return app.focus_tab(Tab::Usage);
    case 's': return app.focus_tab(Tab::System);
    // F and L work like their small letters, but T cannot, since t and T are two different
    // commands.
    case 'F': return view_key(app, 'f');
    case 'L': return view_key(app, 'l');
    // Keys unknown to view_key, such as r, pass through without effect and are left for live_key.
    default: return view_key(app, pressed);
  }
}

void click(App& app, KillKeys& kill_keys, const ui::HitTarget& target, tui::Rect screen,
           bool demo) {
  using Kind = ui::HitTarget::Kind;
  switch (target.kind) {
    case Kind::SelectTab: return app.focus_tab(target.tab);
    case Kind::FocusPanel: return app.focus_panel(target.panel);
    case Kind::ToggleZoom: return app.toggle_zoom(target.panel);
    case Kind::SelectSession:
      app.select_session(target.session);
      return app.focus_panel(Panel::Sessions);
    case Kind::KillOrphans:
      app.focus_panel(Panel::Ports);
      // In the demo a click on the hint still moves the focus, but ends nothing.
      if (!demo) kill_keys.click_hint(app, screen);
      return;
    case Kind::Nothing: return;
  }
}

// Required for the kill keys and the mouse: in the filter line an x is text, and under an overlay
// a click would hit what is covered.
bool in_normal_mode(const App& app) { return !app.overlay_open() && !app.filter_input; }

void handle_key(App& app, Key key, const InteractiveOptions& options) {
  if (app.help_open) {
    // Whichever key closes the help is used up by that: q returns to the screen and does not quit.
    app.help_open = false;
  } else if (app.view_menu_open) {
    view_menu_key(app, key);
  } else if (app.config_open) {
    config_key(app, key);
  } else if (app.filter_input) {
    filter_key(app, key);
  } else {
    normal_key(app, key);
    // Runs after normal_key on the same key, so a key handled in both would act twice.
    if (!options.demo) live_key(app, key, options.exit_on_jump);
  }
}

void handle_mouse(App& app, KillKeys& kill_keys, const tui::Mouse& mouse, tui::Rect screen,
                  const InteractiveOptions& options) {
  if (!in_normal_mode(app)) return;
  using Action = tui::Mouse::Action;
  switch (mouse.action) {
    case Action::Click: {
      // The area is that of the last frame drawn, so the click is matched with the layout the user
      // saw.
      const ui::HitTarget target = ui::hit_test(app, screen, mouse.column, mouse.row);
      return click(app, kill_keys, target, screen, options.demo);
    }
    case Action::WheelUp: return app.select_prev();
    case Action::WheelDown: return app.select_next();
    case Action::WheelLeft: return app.prev_tab();
    case Action::WheelRight: return app.next_tab();
  }
}

}  // namespace

void handle_event(App& app, KillKeys& kill_keys, const tui::Event& event, tui::Rect screen,
                  const InteractiveOptions& options) {
  if (is_kill_key(event) && in_normal_mode(app) && !options.demo) {
    // Returns before other_input, which would disarm the first x and so make a confirmation
    // impossible.
    return kill_keys.press(app, std::get<Key>(event), screen);
  }
  kill_keys.other_input(app);
  if (const auto* key = std::get_if<Key>(&event)) {
    handle_key(app, *key, options);
  } else if (const auto* modified = std::get_if<tui::Modified>(&event)) {
    // The modifier is dropped, so Control-q quits like q. Control-x is no kill key, and has
    // already taken back a pending kill above.
    handle_key(app, modified->key, options);
  } else if (const auto* mouse = std::get_if<tui::Mouse>(&event)) {
    handle_mouse(app, kill_keys, *mouse, screen, options);
  } else if (app.filter_input) {
    // Pasted text counts only in the filter line; elsewhere a pasted q does not quit. std::get
    // relies on this being the one alternative left after the tests above.
    app.filter_push(std::get<tui::Pasted>(event).character);
  }
}

}  // namespace orvex
