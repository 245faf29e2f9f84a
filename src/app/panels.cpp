/*
 * Ties each panel to its switch and its tab, and filters panels and tabs by what is switched on.
 * The tables are indexed by enum value, so their order must follow `Panel` and `Tab`. A tab has no
 * switch of its own: it is visible through its members.
 */
#include "app/panels.h"

#include <algorithm>
#include <iterator>

namespace orvex {
namespace {

/// In the order of `Panel`.
constexpr std::array SWITCH_OF = {&PanelSwitches::show_sessions, &PanelSwitches::show_projects,
                                  &PanelSwitches::show_context,  &PanelSwitches::show_quota,
                                  &PanelSwitches::show_tokens,   &PanelSwitches::show_ports,
                                  &PanelSwitches::show_mcp};

// Order matters in these lists: the first shown member takes the focus when the focused panel is
// not on screen.
constexpr std::array WORK_PANELS = {Panel::Sessions, Panel::Projects};
constexpr std::array USAGE_PANELS = {Panel::Context, Panel::Quota, Panel::Tokens};
constexpr std::array SYSTEM_PANELS = {Panel::Ports, Panel::Mcp};

}  // namespace

std::span<const Panel> tab_members(Tab tab) {
  // The spans point to the lists above, which live as long as the program, so a returned span
  // outlives this function.
  constexpr std::array<std::span<const Panel>, 3> members = {WORK_PANELS, USAGE_PANELS,
                                                             SYSTEM_PANELS};
  return members[static_cast<std::size_t>(tab)];
}

Tab tab_of(Panel panel) {
  // The result is dereferenced without a test for the end, so each panel must stand in one of the
  // lists.
  return *std::ranges::find_if(
      ALL_TABS, [&](Tab tab) { return std::ranges::count(tab_members(tab), panel) > 0; });
}

bool& PanelSwitches::operator[](Panel panel) {
  return this->*SWITCH_OF[static_cast<std::size_t>(panel)];
}

bool PanelSwitches::operator[](Panel panel) const {
  return this->*SWITCH_OF[static_cast<std::size_t>(panel)];
}

std::vector<Panel> visible_panels(const PanelSwitches& switches, std::span<const Panel> panels) {
  std::vector<Panel> visible;
  std::ranges::copy_if(panels, std::back_inserter(visible),
                       [&](Panel panel) { return switches[panel]; });
  return visible;
}

std::vector<Tab> visible_tabs(const PanelSwitches& switches) {
  std::vector<Tab> visible;
  std::ranges::copy_if(ALL_TABS, std::back_inserter(visible), [&](Tab tab) {
    // With Ports and Mcp both off, System is left out.
    return !visible_panels(switches, tab_members(tab)).empty();
  });
  return visible;
}

}  // namespace orvex
