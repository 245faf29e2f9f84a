/*
 * Works out which tab, focused panel and zoomed panel are in effect, since the stored ones may
 * name something that the panel switches have hidden. The effective_* methods only compute a valid
 * answer; the others write one back, setting `tab` before refocus() because the panels are judged
 * against it.
 */
#include <algorithm>

#include "app/app.h"

namespace orvex {
namespace {

bool is_on_screen(const App& app, std::optional<Panel> panel) {
  return panel && app.panels[*panel] && tab_of(*panel) == app.effective_tab();
}

/// Moves on to the tab that follows the effective one in `tabs`, wrapping.
void step_tab(App& app, const std::vector<Tab>& tabs) {
  const auto current = app.effective_tab();
  if (!current) return;
  const auto position = std::ranges::find(tabs, *current) - tabs.begin();
  // With three visible tabs and the last in effect, (2 + 1) % 3 = 0 leads back to the first.
  app.focus_tab(tabs[(position + 1) % tabs.size()]);
}

}  // namespace

std::optional<Tab> App::effective_tab() const {
  const std::vector<Tab> tabs = visible_tabs(panels);
  if (tabs.empty()) return std::nullopt;
  return std::ranges::count(tabs, tab) > 0 ? tab : tabs.front();
}

std::optional<Panel> App::effective_focused_panel() const {
  if (is_on_screen(*this, focused_panel)) return focused_panel;
  const auto current = effective_tab();
  if (!current) return std::nullopt;
  // An effective tab has at least one shown panel, so front() is valid.
  return visible_panels(panels, tab_members(*current)).front();
}

std::optional<Panel> App::effective_zoomed_panel() const {
  return is_on_screen(*this, zoomed_panel) ? zoomed_panel : std::nullopt;
}

void App::refocus() {
  focused_panel = effective_focused_panel();
  zoomed_panel = effective_zoomed_panel();
}

void App::focus_tab(Tab target) {
  if (visible_panels(panels, tab_members(target)).empty()) return;
  tab = target;
  refocus();
}

void App::next_tab() { step_tab(*this, visible_tabs(panels)); }

void App::prev_tab() {
  std::vector<Tab> tabs = visible_tabs(panels);
  std::ranges::reverse(tabs);
  step_tab(*this, tabs);
}

void App::normalize_tab() {
  // With all panels hidden there is no effective tab, and the stored one is kept.
  tab = effective_tab().value_or(tab);
  refocus();
}

void App::focus_panel(Panel panel) {
  if (!panels[panel]) return;
  tab = tab_of(panel);
  focused_panel = panel;
  refocus();
}

void App::toggle_zoom(Panel panel) {
  if (!panels[panel]) return;
  focus_panel(panel);
  // A zoom of `panel` itself survives focus_panel() and is turned off here; a zoom on another tab
  // is already gone.
  zoomed_panel = zoomed_panel == panel ? std::nullopt : std::optional(panel);
}

}  // namespace orvex
