/*
 * Chooses what the program does from its arguments and returns the exit code. The modes are tested
 * in a fixed order and the first match wins, so --json beats --once, and the interactive screen is
 * what remains. Version, update and setup return before the configuration and the theme are read,
 * so a wrong theme cannot stop them. The two printing modes collect once into the App and then
 * format it, while the screen does its own refreshing.
 */
#include "cli/run.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/app.h"
#include "app/demo.h"
#include "app/summaries.h"
#include "base/hygiene.h"
#include "base/version.h"
#include "cli/build_settings.h"
#include "cli/interactive.h"
#include "cli/listing.h"
#include "cli/report.h"
#include "cli/setup.h"
#include "cli/snapshot.h"
#include "cli/update.h"

namespace orvex {
namespace {

using Arguments = std::vector<std::string>;

bool has(const Arguments& arguments, std::string_view option) {
  return std::ranges::count(arguments, option) > 0;
}

Result<Theme> choose_theme(const Arguments& arguments, const Config& config) {
  const auto option = std::ranges::find(arguments, "--theme");
  if (option == arguments.end()) {
    // An unknown theme in the configuration quietly gives way to the default, whereas one on the
    // command line is an error.
    return Theme::from_name(config.theme).value_or(Theme::default_theme());
  }
  const std::string available = fmt::format("available: {}", fmt::join(THEME_NAMES, ", "));
  if (option + 1 == arguments.end()) return Error{"--theme requires a theme name\n" + available};
  const std::string& name = *(option + 1);
  if (const auto theme = Theme::from_name(name)) return *theme;
  // The name is echoed to the terminal, so it is sanitized first.
  const std::string shown = sanitize_display_text(name);
  // Probably the next option, with the name forgotten: "--theme --json" is told that it got
  // '--json'.
  if (name.starts_with('-')) {
    return Error{fmt::format("--theme requires a theme name, got '{}'\n{}", shown, available)};
  }
  return Error{fmt::format("unknown theme '{}'. {}", shown, available)};
}

/// The one refresh of a mode that prints and exits.
void collect_once(App& app, bool demo) {
  app.now = platform::read_clock();
  if (demo) return load_demo_data(app);
  constexpr std::chrono::seconds patience{10};
  app.collector_set.first_tick_patience = patience;
  app.refresh();
  // The screen picks up git data on a later turn; a mode that prints once has none, so it waits
  // here before filling in the sessions.
  app.collector_set.git.wait(patience);
  app.collector_set.git.fill(app.sessions);
  platform::write_stderr(app.collector_set.warnings());
  // A file written during the refresh must not seem to come from the future.
  app.now = platform::read_clock();
}

void wait_for_titles(App& app) {
  constexpr std::uint64_t patience_ms = 30'000;
  schedule_summaries(app);
  // Fixed once from the App's clock, so the 30 seconds cover all titles together and not each one.
  const std::uint64_t deadline = app.now.steady_ms + patience_ms;
  // Ends early when nothing is pending or outstanding. At the deadline the listing goes ahead with
  // the titles that have come.
  while ((!app.summary_pending.empty() || summaries_outstanding(app)) &&
         app.now.steady_ms < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    schedule_summaries(app);
    // The loop compares this time with the deadline, which would never be reached without a new
    // reading.
    app.now = platform::read_clock();
  }
}

int print_snapshot(App& app, bool demo) {
  collect_once(app, demo);
  const Snapshot snapshot = Snapshot::build(app, REFRESH_INTERVAL_MS);
  const auto written = platform::write_stdout(to_json(snapshot) + '\n');
  if (written) return 0;
  // Goes to standard error, so standard output carries nothing but the JSON.
  platform::write_stderr(fmt::format("failed to serialize snapshot: {}\n", written.error().text));
  return 1;
}

int print_listing(App& app, bool demo) {
  collect_once(app, demo);
  // Only the listing waits for titles; the snapshot is printed without them being scheduled here,
  // and the demo skips the wait.
  if (!demo) wait_for_titles(app);
  return exit_code(platform::write_stdout(format_listing(app)));
}

}  // namespace

int run(const Arguments& arguments) {
  if (has(arguments, "-V") || has(arguments, "--version")) {
    return exit_code(platform::write_stdout(fmt::format("orvex {}\n", VERSION)));
  }
  if (has(arguments, "--update")) return run_update({INSTALLER_URL, INSTALLER_DIGEST_URL});
  const platform::UserFolders folders = platform::user_folders();
  if (has(arguments, "--setup")) return run_setup(folders);

  const Config config = Config::load(folders);
  const auto theme = choose_theme(arguments, config);
  // Checked before anything is collected, so a mistyped name fails at once.
  if (!theme) {
    platform::write_stderr(theme.error().text + '\n');
    return 1;
  }

  App app(*theme, config, folders);
  const bool demo = has(arguments, "--demo");
  if (has(arguments, "--json")) return print_snapshot(app, demo);
  if (has(arguments, "--once")) return print_listing(app, demo);
  return exit_code(run_tui(app, {.demo = demo,
                                 .exit_on_jump = has(arguments, "--exit-on-jump"),
                                 .mouse = has(arguments, "--mouse")}));
}

}  // namespace orvex
