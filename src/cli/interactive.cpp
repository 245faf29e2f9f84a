/*
 * Runs the full-screen loop over the shared App: each turn fills in the git data, draws a frame,
 * waits for input and applies the events that came. The clock in the App is read again before
 * drawing and after waiting, and the kill keys measure their delays by it. Data is collected only
 * after a wait without input, and an error from drawing or reading ends the loop. The terminal is
 * closed in either case before the outcome is returned.
 */
#include "cli/interactive.h"

#include "app/demo.h"
#include "app/summaries.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "tui/renderer.h"
#include "ui/frame.h"

namespace orvex {
namespace {

// The longest wait for input, so an idle screen is still redrawn about twice a second.
constexpr std::uint64_t IDLE_FRAME_MS = 500;

bool colors_wanted() {
  // An empty NO_COLOR counts as unset, and a missing TERM does not turn colors off.
  return platform::env_var("NO_COLOR").value_or("").empty() && platform::env_var("TERM") != "dumb";
}

/// The input that arrived together.
struct Burst {
  std::vector<tui::Event> events;
  std::size_t bytes = 0;
  bool screen_lost = false;
};

// Keeps references to the app, the console and the options, which must outlive it.
class Loop {
 public:
  Loop(App& app, platform::Console& console, const InteractiveOptions& options)
      : app_(app), console_(console), options_(options), renderer_(colors_wanted()) {}

  Result<> run() {
    app_.now = platform::read_clock();
    options_.demo ? load_demo_data(app_) : refresh();
    while (!app_.quit) {
      app_.collector_set.git.fill(app_.sessions);
      if (auto drawn = draw(); !drawn) return drawn;
      if (auto handled = handle_input(); !handled) return handled;
      if (options_.demo) app_.token_rate_history.rotate();
    }
    return {};
  }

 private:
  void refresh() {
    refresh_with_titles(app_);
    // Read after the refresh, so the interval runs from its end and a slow refresh is not followed
    // at once by another.
    refreshed_at_ms_ = platform::read_clock().steady_ms;
  }

  Result<> draw() {
    const auto size = console_.size();
    if (!size) return size.error();
    if (frame_.area() != tui::Rect{0, 0, size->columns, size->rows}) {
      frame_ = tui::Buffer(size->columns, size->rows);
    }
    app_.now = platform::read_clock();
    ui::draw_frame(frame_, app_);
    // Must follow the drawing, with the same time and area: the kill keys judge later input by how
    // long its target has been drawn.
    kill_keys_.drawn(app_, frame_.area());
    const std::string changes = renderer_.render(frame_);
    return changes.empty() ? Result<>() : console_.write(changes);
  }

  /// Waits for input and acts on it. The data is refreshed only in a pause, so that rows do not
  /// move under the user's keys.
  Result<> handle_input() {
    Burst burst;
    // The shortest need wins: with a kill press due in 120 ms, the wait is at most 120 ms and not
    // 500.
    const std::uint64_t wait_ms =
        std::min(decoder_.holds_escape() ? tui::InputDecoder::ESCAPE_WAIT_MS : IDLE_FRAME_MS,
                 kill_keys_.wait_ms(app_.now).value_or(IDLE_FRAME_MS));
    if (auto read = read_into(burst, wait_ms); !read) return read;
    if (burst.screen_lost) renderer_.invalidate();

    for (const tui::Event& event : burst.events) {
      // Once an event has quit, the rest of its burst is dropped.
      if (app_.quit) break;
      handle_event(app_, kill_keys_, event, frame_.area(), options_);
    }
    // Bytes that made no event yet, such as half an escape sequence, are activity too and put off
    // both the due kill and the refresh.
    const bool idle = burst.events.empty() && burst.bytes == 0 && !burst.screen_lost;
    // A moved screen, too, is no longer what the user chose from.
    if (burst.events.empty() && !idle) kill_keys_.other_input(app_);
    // When a due kill has acted, this turn ends without a refresh.
    if (!idle || kill_keys_.wake(app_, frame_.area())) return {};
    if (!options_.demo && app_.now.steady_ms - refreshed_at_ms_ >= REFRESH_INTERVAL_MS) refresh();
    return {};
  }

  Result<> read_into(Burst& burst, std::uint64_t wait_ms) {
    const auto input = console_.read(std::chrono::milliseconds(wait_ms));
    if (!input) return input.error();
    // Events are stamped with their arrival and not with the last frame. Those of one read share a
    // time, so a second x among them comes 0 ms after the first and counts as a repeat, not as a
    // confirmation.
    app_.now = platform::read_clock();
    // Fed after an empty wait too, with no bytes but a later time.
    const std::vector<tui::Event> events = decoder_.feed(input->bytes, app_.now.steady_ms);
    burst.events.insert(burst.events.end(), events.begin(), events.end());
    burst.bytes += input->bytes.size();
    burst.screen_lost |= input->screen_lost;
    return {};
  }

  App& app_;
  platform::Console& console_;
  const InteractiveOptions& options_;
  tui::InputDecoder decoder_;
  tui::Buffer frame_;
  tui::Renderer renderer_;
  KillKeys kill_keys_;
  std::uint64_t refreshed_at_ms_ = 0;
};

}  // namespace

Result<> run_tui(App& app, const InteractiveOptions& options) {
  const auto console = platform::Console::open(options.mouse);
  if (!console) return console.error();
  const Result<> outcome = Loop(app, **console, options).run();
  const Result<> restored = (*console)->close();
  // Printed any earlier, they would vanish with the alternate screen.
  platform::write_stderr(app.collector_set.warnings());
  // The loop's own error comes first; a failure to restore the terminal is reported only when the
  // loop ended well.
  return outcome ? restored : outcome;
}

}  // namespace orvex
