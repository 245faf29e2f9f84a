#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/app.h"
#include "tui/input.h"
#include "tui/rect.h"

namespace orvex {

/// Whether the event is `x` or `X` typed by itself, without Control or Alt.
bool is_kill_key(const tui::Event& event);

/// Decides when a key press or a click ends a process.
///
/// `x` arms a kill of the selected session, and a second `x` within two seconds confirms it. `X`
/// ends the orphans' holders. A terminal reports no key release and a held key repeats, so the
/// press that decides counts only once no press of it has followed for longer than a keyboard's
/// slowest repeat; the loop wakes up to act then. Every key must have come by itself, and act on
/// what the screen shows: the selected session's row, or the hint and the orphans drawn above it.
class KillKeys {
 public:
  /// Keyboards repeat 4 to 40 times a second; this is longer than the slowest interval.
  static constexpr std::uint64_t REPEAT_GAP_MS = 350;
  /// Input closer together than this was pasted, queued or repeated, and not typed.
  static constexpr std::uint64_t BURST_GAP_MS = 50;
  /// The second `x` must come within this long of the first.
  static constexpr std::uint64_t CONFIRM_WITHIN_MS = 2000;
  /// A click on the hint counts only when the hint has stood still this long, and an orphan is
  /// ended only when its line has been drawn this long.
  static constexpr std::uint64_t SETTLED_MS = 1000;

  /// A kill key in normal mode, at `app.now`. `screen` is the area that was drawn.
  void press(App& app, tui::Key key, tui::Rect screen);
  /// Any other input takes back what is armed or due.
  void other_input(App& app);
  /// A click that hit the hint to kill the orphans.
  void click_hint(App& app, tui::Rect screen);
  /// Notes what the frame just drawn shows.
  void drawn(const App& app, tui::Rect screen);

  /// How long the loop may wait for input before it calls `wake`; none when nothing is due.
  std::optional<std::uint64_t> wait_ms(const Now& now) const;
  /// For a wait that passed without input. Whether it acted.
  bool wake(App& app, tui::Rect screen);

  /// The orphans that such a screen shows, and had shown for a while at `at`.
  std::vector<OrphanPort> settled_orphans(const App& app, tui::Rect screen, std::uint64_t at) const;

 private:
  struct Press {
    tui::Key key = 0;
    std::uint64_t at = 0;
  };

  /// An orphan's process, and since when its line is drawn.
  struct Drawn {
    Pid pid = 0;
    std::uint64_t started_at_ms = 0;
    std::uint64_t since_ms = 0;
  };

  bool is_repeat(tui::Key key, std::uint64_t now) const;
  void cancel(App& app);
  void end_orphans(App& app, tui::Rect screen, std::uint64_t at) const;
  const Drawn* drawn_line(const OrphanPort& orphan) const;

  /// The press that acts once nothing follows it.
  std::optional<Press> due_;
  /// The last press of a key that is held, or that came in a burst.
  std::optional<Press> held_;
  std::uint64_t input_at_ms_ = 0;
  std::optional<tui::Rect> hint_;
  std::uint64_t hint_since_ms_ = 0;
  std::vector<Drawn> orphans_;
};

}  // namespace orvex
