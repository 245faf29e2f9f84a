#include "app/config.h"

#include <fmt/core.h>

#include <algorithm>
#include <set>

#include "base/text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex {
namespace {

/// In the order of `PANELS_BY_NUMBER`.
constexpr std::array<std::string_view, 7> PANEL_KEYS = {
    "show_context", "show_quota",    "show_tokens", "show_projects",
    "show_ports",   "show_sessions", "show_mcp"};

struct Setting {
  std::string_view key;
  std::string_view value;
};

/// A comment line keeps its '#' in the key, and so matches none.
std::optional<Setting> parse_setting(std::string_view line) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view value = line.substr(equals + 1);
  return Setting{trim(line.substr(0, equals)), trim(value.substr(0, value.find('#')))};
}

std::optional<bool> parse_bool(std::string_view text) {
  if (equals_ignore_ascii_case(trim(text), "true")) return true;
  if (equals_ignore_ascii_case(trim(text), "false")) return false;
  return std::nullopt;
}

std::optional<std::string_view> next_list_item(std::string_view& rest) {
  while (!rest.empty()) {
    const std::string_view piece = rest.substr(0, rest.find(','));
    rest.remove_prefix(std::min(rest.size(), piece.size() + 1));
    if (const std::string_view item = strip_quotes(trim(piece)); !item.empty()) return item;
  }
  return std::nullopt;
}

std::vector<std::string> parse_list(std::string_view value) {
  std::vector<std::string> items;
  if (!value.starts_with('[') || !value.ends_with(']')) return items;
  std::string_view rest = value.substr(1, value.size() - 2);
  while (const auto item = next_list_item(rest)) items.emplace_back(*item);
  return items;
}

Path expand_tilde(const std::string& item, const std::optional<Path>& profile) {
  if (profile && item == "~") return *profile;
  if (profile && item.starts_with("~/")) return platform::join_path(*profile, item.substr(2));
  return item;
}

void apply(const Setting& setting, const std::optional<Path>& profile, Config& config) {
  const auto& [key, value] = setting;
  if (key == "claude_config_dirs") {
    config.claude_config_dirs = parse_list(value);
    for (Path& folder : config.claude_config_dirs) folder = expand_tilde(folder, profile);
  } else if (key == "hidden_agents") {
    config.hidden_agents = parse_list(value);
  } else if (key == "theme") {
    config.theme = strip_quotes(value);
  } else if (key == "language") {
    config.language = strip_quotes(value);
  } else if (const auto* panel = std::ranges::find(PANEL_KEYS, key); panel != PANEL_KEYS.end()) {
    config.panels[PANELS_BY_NUMBER[panel - PANEL_KEYS.begin()]] =
        parse_bool(strip_quotes(value)).value_or(true);
  }
}

/// The file's text, empty when there is no file.
Result<std::string> read_config_text(const Path& path) {
  auto text = platform::read_file(path);
  if (!text && text.error().not_found) return std::string();
  if (text && !is_valid_utf8(*text)) return Error{"stream did not contain valid UTF-8"};
  return text;
}

std::string with_keys(std::string_view old_text, const ConfigPairs& pairs) {
  std::string text;
  std::set<std::string> written;
  const auto write = [&](const ConfigPairs::value_type& pair) {
    text += fmt::format("{} = {}\n", pair.first, pair.second);
    written.insert(pair.first);
  };
  while (const auto line = next_line(old_text)) {
    const auto setting = parse_setting(*line);
    const auto pair = std::ranges::find_if(
        pairs, [&](const auto& each) { return setting && each.first == setting->key; });
    if (pair != pairs.end()) {
      write(*pair);
    } else {
      text.append(*line).append("\n");
    }
  }
  for (const auto& pair : pairs) {
    if (!written.contains(pair.first)) write(pair);
  }
  return text;
}

}  // namespace

std::optional<Path> config_path(const platform::UserFolders& folders) {
  if (!folders.config) return std::nullopt;
  return platform::join_path(*folders.config, "orvex", "config.toml");
}

Config Config::load(const platform::UserFolders& folders) {
  const auto path = config_path(folders);
  if (!path) return {};
  const auto text = read_config_text(*path);
  return text ? parse(*text, folders.profile) : Config{};
}

Config Config::parse(std::string_view text, const std::optional<Path>& profile) {
  Config config;
  while (const auto line = next_line(text)) {
    if (const auto setting = parse_setting(*line)) apply(*setting, profile, config);
  }
  return config;
}

Result<> config_set_keys(const platform::UserFolders& folders, const ConfigPairs& pairs) {
  const auto path = config_path(folders);
  if (!path) return Error{"no config directory"};
  if (auto made = platform::create_folders(platform::parent_path(*path).value_or(".")); !made) {
    return made;
  }
  const auto old_text = read_config_text(*path);
  if (!old_text) return old_text.error();
  return platform::replace_file(*path, with_keys(*old_text, pairs));
}

Result<> config_save_panels(const platform::UserFolders& folders, const PanelSwitches& panels) {
  ConfigPairs pairs;
  for (std::size_t i = 0; i < PANEL_KEYS.size(); ++i) {
    pairs.emplace_back(PANEL_KEYS[i], panels[PANELS_BY_NUMBER[i]] ? "true" : "false");
  }
  return config_set_keys(folders, pairs);
}

}  // namespace orvex
