#pragma once

#include <string>

#include "tui/buffer.h"

namespace orvex::tui {

/// Turns each frame into the VT bytes that change the previous one into it.
class Renderer {
 public:
  explicit Renderer(bool colors = true) : colors_(colors) {}

  /// Empty for an unchanged frame; every cell at first and after a change of size. The bytes
  /// never scroll the screen, and leave the terminal's style and wrapping at their defaults.
  std::string render(const Buffer& frame);

  /// Makes the next frame a whole one, for when the terminal may show something else.
  void invalidate() { shown_ = {}; }

 private:
  bool colors_;
  Buffer shown_;
};

}  // namespace orvex::tui
