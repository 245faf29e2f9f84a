#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orvex {

/// In focus and layout order.
enum class Panel : std::uint8_t { Sessions, Projects, Context, Quota, Tokens, Ports, Mcp };

/// A focus group, and a tab of the narrow layout.
enum class Tab : std::uint8_t { Work, Usage, System };

/// The order of the digit keys, the title superscripts and the saved switches: number 1 first.
inline constexpr std::array PANELS_BY_NUMBER = {Panel::Context,  Panel::Quota, Panel::Tokens,
                                                Panel::Projects, Panel::Ports, Panel::Sessions,
                                                Panel::Mcp};
inline constexpr std::array ALL_TABS = {Tab::Work, Tab::Usage, Tab::System};

std::span<const Panel> tab_members(Tab tab);
Tab tab_of(Panel panel);

/// Which panels are shown.
struct PanelSwitches {
  bool show_context = true;
  bool show_quota = true;
  bool show_tokens = true;
  bool show_projects = true;
  bool show_ports = true;
  bool show_sessions = true;
  bool show_mcp = true;

  bool& operator[](Panel panel);
  bool operator[](Panel panel) const;
};

/// Those of `panels` that are shown, in their order.
std::vector<Panel> visible_panels(const PanelSwitches& switches, std::span<const Panel> panels);
/// The tabs with a visible member.
std::vector<Tab> visible_tabs(const PanelSwitches& switches);

}  // namespace orvex
