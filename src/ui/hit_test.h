#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "app/app.h"
#include "tui/rect.h"

namespace orvex::ui {

/// What a click asks for. Only the field that its kind names has a meaning.
struct HitTarget {
  enum class Kind : std::uint8_t {
    SelectTab,      ///< `tab`
    FocusPanel,     ///< `panel`
    ToggleZoom,     ///< `panel`
    SelectSession,  ///< `session`
    KillOrphans,
    Nothing,
  };

  Kind kind = Kind::Nothing;
  Tab tab = Tab::Work;
  Panel panel = Panel::Sessions;
  /// An index into `App::sessions`.
  std::size_t session = 0;

  bool operator==(const HitTarget&) const = default;
};

/// What `draw_frame` shows at a cell of a screen of this size, overlays aside. Counted from 0.
/// The notice on a screen that is too small offers nothing.
HitTarget hit_test(const App& app, tui::Rect area, int column, int row);

/// The row where such a screen shows the selected session; none when it is not drawn.
std::optional<tui::Rect> selected_session_row(const App& app, tui::Rect screen);
/// The text of the hint to kill the orphans on such a screen; none when it is not drawn.
std::optional<tui::Rect> kill_orphans_hint_on(const App& app, tui::Rect screen);
/// The orphans that such a screen shows each on its own line, above the hint.
std::span<const OrphanPort> orphans_drawn_on(const App& app, tui::Rect screen);

}  // namespace orvex::ui
