#include "app/app.h"

#include <fmt/core.h>

#include "base/hygiene.h"
#include "collector/cache_dir.h"

namespace orvex {

App::App(const Theme& start_theme, const Config& config, const platform::UserFolders& user_folders)
    : folders(user_folders),
      collector_set(config.hidden_agents, config.claude_config_dirs, user_folders),
      summaries(SummaryCache::load(cache_dir(user_folders))),
      panels(config.panels),
      theme(start_theme),
      language(choose_language(config.language, platform::env_var("LANG").value_or(""))) {}

void App::toggle_panel(std::size_t number) {
  if (number < 1 || number > PANELS_BY_NUMBER.size()) return;
  bool& shown = panels[PANELS_BY_NUMBER[number - 1]];
  shown = !shown;
  save_panels();
  normalize_tab();
}

void App::save_panels() {
  if (const auto saved = config_save_panels(folders, panels); !saved) {
    set_status(fmt::format("panels save failed: {}", saved.error().text));
  }
}

void App::cycle_theme() {
  theme = theme.next();
  const auto saved = config_set_keys(folders, {{"theme", fmt::format("\"{}\"", theme.name)}});
  set_status(saved ? fmt::format("theme: {}", theme.name)
                   : fmt::format("theme: {} (save failed: {})", theme.name, saved.error().text));
}

void App::config_toggle_selected() {
  if (config_cursor == 0) return cycle_theme();
  toggle_panel(config_cursor);
}

void App::toggle_mcp_suppression() {
  hide_mcp_sessions = !hide_mcp_sessions;
  set_status(fmt::format("mcp session suppression: {}", hide_mcp_sessions ? "on" : "off"));
}

void App::set_status(std::string_view text) {
  status = StatusMessage{clean_text(text), now.steady_ms};
}

}  // namespace orvex
