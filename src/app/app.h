#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/jump/jump.h"
#include "app/kills.h"
#include "app/language.h"
#include "app/panels.h"
#include "app/summary_cache.h"
#include "app/summary_job.h"
#include "app/theme.h"
#include "app/token_rate.h"
#include "base/channel.h"
#include "collector/collector_set.h"
#include "platform/host.h"

namespace orvex {

inline constexpr std::uint64_t REFRESH_INTERVAL_MS = 2000;

struct HostStats {
  double cpu_pct = 0.0;
  double mem_pct = 0.0;
  double load1 = 0.0;
};

struct StatusMessage {
  std::string text;
  /// On the steady clock.
  std::uint64_t set_at = 0;
};

/// The whole state of one run. Drawing only reads it; one thread owns it.
struct App {
  App(const Theme& start_theme, const Config& config, const platform::UserFolders& user_folders);

  platform::UserFolders folders;
  /// The time of the refresh, action or frame in hand. The running mode keeps it current.
  Now now;

  // What the last refresh found (refresh.cpp).
  std::vector<AgentSession> sessions;
  std::vector<OrphanPort> orphan_ports;
  std::vector<McpServer> mcp_servers;
  std::vector<RateLimitInfo> rate_limits;
  std::optional<HostStats> host;
  std::uint64_t total_mem_mb = 0;
  double avg_context_pct = 0.0;
  std::size_t active_count = 0;
  TokenRateHistory token_rate_history;

  // What one refresh leaves for the next.
  CollectorSet collector_set;
  std::optional<platform::HostSample> last_host_sample;
  TokensById last_token_totals;
  /// Refreshes since the quota records were read.
  unsigned rate_limit_ticks = 0;

  /// Collects, and derives everything above. Starts no title job.
  void refresh();
  /// Takes over a tick's sessions: figures, selection, token rate and quota marks follow.
  void take_sessions(std::vector<AgentSession> collected);
  void update_aggregates();

  // Titles (summaries.h).
  SummaryCache summaries;
  std::set<std::string> summary_pending;
  std::map<std::string, unsigned> summary_failures;
  Channel<SummaryResult> summary_channel;

  // Filter and selection (selection.cpp).
  std::string filter;
  bool filter_input = false;
  /// An index into `sessions`; meaningless while there are none.
  std::size_t selected = 0;
  /// The id and pid of a selected session that dropped out of the list, until the user moves on.
  std::optional<std::pair<std::string, Pid>> lost_selection;

  /// The indices of the sessions that pass the filter.
  std::vector<std::size_t> visible_sessions() const;
  /// Null when there is no session.
  const AgentSession* selected_session() const;
  void filter_push(char32_t character);
  void filter_backspace();
  void select_next();
  void select_prev();
  void select_session(std::size_t index);
  /// Moves the selection to where its session is now, given the sessions that it was among.
  void follow_selection(const std::vector<AgentSession>& before);
  void keep_selection_visible();

  // Acting on processes (kills.cpp, jump/).
  /// `KillKeys` arms it, and decides when it is confirmed.
  std::optional<PendingKill> pending_kill;

  /// Ends the selected session's agent, when it is the armed one, and disarms.
  void kill_selected();
  /// Ends those of the orphans that still hold their port with the command and start recorded.
  void kill_orphan_ports(const std::vector<OrphanPort>& chosen);
  JumpResult jump_to_selected() const;

  // Tab, focus and zoom (focus.cpp). The stored values may name hidden panels; the effective
  // ones are what the screen shows.
  PanelSwitches panels;
  Tab tab = Tab::Work;
  std::optional<Panel> focused_panel = Panel::Sessions;
  std::optional<Panel> zoomed_panel;

  std::optional<Tab> effective_tab() const;
  std::optional<Panel> effective_focused_panel() const;
  std::optional<Panel> effective_zoomed_panel() const;
  void focus_tab(Tab target);
  void next_tab();
  void prev_tab();
  void normalize_tab();
  void focus_panel(Panel panel);
  void toggle_zoom(Panel panel);
  void refocus();

  // Settings, views and overlays (app.cpp).
  Theme theme;
  Language language;
  std::optional<StatusMessage> status;
  bool config_open = false;
  /// 0 is the theme's row; 1 to 7 are the panels' by number.
  std::size_t config_cursor = 0;
  bool help_open = false;
  bool view_menu_open = false;
  bool tree_view = false;
  bool show_timeline = false;
  bool show_file_audit = false;
  bool hide_mcp_sessions = true;
  bool quit = false;

  /// Help, the view menu or the settings: each covers the screen and takes the keys.
  bool overlay_open() const { return help_open || view_menu_open || config_open; }
  /// By panel number; any other number does nothing.
  void toggle_panel(std::size_t number);
  void save_panels();
  void cycle_theme();
  void config_toggle_selected();
  void toggle_mcp_suppression();
  void set_status(std::string_view text);
};

}  // namespace orvex
