/*
 * Writes the hook script into Claude Code's configuration folder and then enters it as a command
 * in settings.json there. The script goes first, so the settings are not pointed at a script that
 * could not be written; if the settings step fails, the script stays behind. Each step returns its
 * error as a finished message, and run_setup prints the first one and gives 1.
 */
#include "cli/setup.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/hygiene.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cli/build_settings.h"
#include "cli/settings_json.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex {
namespace {

// CLAUDE_CONFIG_DIR counts only if it is valid UTF-8 and names an existing folder; otherwise it is
// passed over without a message. The fallback in the home folder need not exist yet, as
// install_hook creates it.
Result<Path> claude_config_dir(const platform::UserFolders& folders) {
  const auto named = platform::env_var("CLAUDE_CONFIG_DIR");
  if (named && is_valid_utf8(*named) && platform::is_folder(*named)) return *named;
  if (!folders.profile) return Error{"  ✗ no home folder; set HOME or CLAUDE_CONFIG_DIR"};
  return platform::join_path(*folders.profile, ".claude");
}

// A failed write is ignored, so a closed standard output does not stop the setup.
void say(std::string_view line) { (void)platform::write_stdout(fmt::format("{}\n", line)); }

std::string shown(const Path& path) { return sanitize_display_text(path); }

Error failure(std::string_view what, const Path& path, const Error& error) {
  return {fmt::format("  ✗ {} {}: {}", what, shown(path), error.text)};
}

Error invalid_json(const Path& path, const Error& error) {
  return {
      fmt::format("  ✗ {} contains invalid JSON: {}\n"
                  "    fix the file manually before running --setup",
                  shown(path), error.text)};
}

Error already_configured(const Path& path, std::string_view command) {
  return {
      fmt::format("  ⚠ statusLine already configured: {}\n"
                  "    to override, remove the existing statusLine key from:\n"
                  "    {}",
                  clean_text(command), shown(path))};
}

Result<> point_settings_at(const Path& script, const Path& settings) {
  const auto text = platform::read_file(settings);
  // Only a missing file counts as empty settings. Any other read error has to end here, or
  // settings that could not be read would be replaced by new ones.
  if (!text && !text.error().not_found) return failure("cannot read", settings, text.error());
  json::Parser parser;
  const auto document = parser.parse_exact(text ? *text : "{}");
  if (!document) return invalid_json(settings, document.error());

  const std::string command = shell_word(script);
  const auto rewritten = with_status_line(*document, command);
  // This comes before the look at the existing command, so a document with a repeated key is
  // refused before one of the two values is picked.
  if (!rewritten) return invalid_json(settings, rewritten.error());
  const std::string_view existing = (*document)["statusLine"]["command"].text();
  // The bare path is accepted as well as the quoted one, so setup can be repeated, and an entry
  // with an unquoted path is replaced by the quoted form.
  if (!existing.empty() && existing != script && existing != command) {
    return already_configured(settings, existing);
  }

  // JSON text has to be UTF-8, while a path may hold other bytes on some systems.
  const Result<> written = is_valid_utf8(command) ? platform::replace_file(settings, *rewritten)
                                                  : Error{"the script's path is not UTF-8"};
  return written ? written : failure("failed to update", settings, written.error());
}

Result<> install_hook(Path folder) {
  if (const auto made = platform::create_folders(folder); !made) {
    return failure("failed to create", folder, made.error());
  }
  // The agent runs the hook in a project's folder.
  if (platform::root_size(folder) == 0) folder = platform::real_folder(folder).value_or(folder);
  const Path script = platform::join_path(folder, "orvex-statusline.sh");
  const auto written = platform::replace_file(script, HOOK_SCRIPT, platform::FileUse::Program);
  if (!written) return failure("failed to write", script, written.error());
  say("  ✓ wrote " + shown(script));

  const Path settings = platform::join_path(folder, "settings.json");
  if (auto updated = point_settings_at(script, settings); !updated) return updated;
  say("  ✓ updated " + shown(settings));
  return {};
}

}  // namespace

std::string shell_word(std::string_view text) {
  // Bytes from 0x80 up, as in UTF-8 names, need no quotes. The cast matters where char is signed,
  // since such bytes would be negative there.
  const auto is_plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           static_cast<unsigned char>(c) >= 0x80 || contains("/._-+:,@%", {&c, 1});
  };
  if (std::ranges::all_of(text, is_plain)) return std::string(text);
  // Within single quotes a shell takes everything literally but the quote itself, so each one
  // closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  return '\'' + replace_all(text, "'", R"('\'')") + '\'';
}

int run_setup(const platform::UserFolders& folders) {
  say("orvex --setup: configuring Claude Code StatusLine hook\n");
  const auto folder = claude_config_dir(folders);
  if (const Result<> installed = folder ? install_hook(*folder) : folder.error(); !installed) {
    platform::write_stderr(installed.error().text + '\n');
    return 1;
  }
  say("\n  done! rate limit data will appear in orvex after the next Claude response.");
  say("  restart any running Claude Code sessions to activate.");
  return 0;
}

}  // namespace orvex
