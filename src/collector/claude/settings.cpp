#include "collector/claude/settings.h"

#include <algorithm>
#include <array>

#include "base/hygiene.h"
#include "base/text.h"
#include "io/json.h"
#include "platform/environment.h"
#include "platform/path.h"

namespace orvex {
namespace {

constexpr std::uint64_t STANDARD_WINDOW = 200'000;
constexpr std::uint64_t LARGE_WINDOW = 1'000'000;

/// Models that have the large window without "[1m]" in their name. Add one only after seeing
/// `context_window.context_window_size` say so in Claude Code's status-line input.
constexpr std::array<std::string_view, 2> LARGE_WINDOW_MODELS = {"claude-opus-5-6",
                                                                 "claude-sonnet-5-6"};

void set_if_empty(std::string& setting, std::string_view value) {
  if (setting.empty()) setting = clean_name(trim(value));
}

}  // namespace

std::vector<Path> claude_settings_paths(const Path& cwd, const std::optional<Path>& profile) {
  std::vector<Path> paths;
  for (const std::optional<Path>& base : {std::optional(cwd), profile}) {
    if (!base) continue;
    paths.push_back(platform::join_path(*base, ".claude", "settings.local.json"));
    paths.push_back(platform::join_path(*base, ".claude", "settings.json"));
  }
  return paths;
}

ClaudeSettings read_claude_settings(const Path& cwd, const std::optional<Path>& profile) {
  ClaudeSettings settings;
  set_if_empty(settings.model, platform::env_var("CLAUDE_CODE_MODEL").value_or(""));
  set_if_empty(settings.effort, platform::env_var("CLAUDE_CODE_EFFORT_LEVEL").value_or(""));
  json::Parser parser;
  for (const Path& path : claude_settings_paths(cwd, profile)) {
    const json::Value file = parser.parse_file(path);
    set_if_empty(settings.model, file["model"].text());
    set_if_empty(settings.effort, file["effortLevel"].text());
  }
  return settings;
}

std::uint64_t claude_context_window(std::string_view model, std::string_view configured_model,
                                    std::uint64_t peak_context_tokens) {
  const bool large = contains(model, "[1m]") || contains(configured_model, "[1m]") ||
                     std::ranges::count(LARGE_WINDOW_MODELS, model) > 0 ||
                     peak_context_tokens > STANDARD_WINDOW;
  return large ? LARGE_WINDOW : STANDARD_WINDOW;
}

}  // namespace orvex
