/*
 * Checks the escape codes with which a Renderer turns the last frame into the next one. The
 * renderer remembers what it drew, so the order of the render calls within a test matters.
 */
#include "tui/renderer.h"

#include <gtest/gtest.h>

namespace orvex::tui {
namespace {

Buffer frame_of(std::string_view text, const Style& style = {}, int width = 5) {
  Buffer buffer(width, 1);
  buffer.write(0, 0, width, text, style);
  return buffer;
}

// Automatic wrapping is off while a frame is written and comes back on after the style is reset.
std::string framed(const std::string& bytes) { return "\x1b[?7l" + bytes + "\x1b[0m\x1b[?7h"; }

TEST(Renderer, WritesOnlyWhatChanged) {
  Renderer renderer;
  EXPECT_EQ(renderer.render(frame_of("ab中e")), framed("\x1b[1;1H\x1b[0mab中e"));
  EXPECT_EQ(renderer.render(frame_of("ab中e")), "");
  // Terminal columns count from one and 中 takes 3 and 4, so the y goes to column 5.
  EXPECT_EQ(renderer.render(frame_of("xb中y")), framed("\x1b[1;1H\x1b[0mx\x1b[1;5Hy"));
  EXPECT_EQ(renderer.render(frame_of("xbc y")), framed("\x1b[1;3H\x1b[0mc "));
}

TEST(Renderer, RepaintsWhenTheScreenIsUnknown) {
  Renderer renderer;
  const std::string whole = renderer.render(frame_of("abc"));
  renderer.invalidate();
  EXPECT_EQ(renderer.render(frame_of("abc")), whole);
  // A frame without columns writes nothing, but it makes the next one a full repaint.
  EXPECT_EQ(renderer.render(Buffer(0, 3)), "");
  EXPECT_EQ(renderer.render(frame_of("abc")), whole);
}

TEST(Renderer, ADoubtfulWidthCannotShiftOrDamageTheRow) {
  Renderer renderer;
  renderer.render(frame_of("abcde"));
  // Terminals disagree on this sign's width. Both cells are blanked first, and the cursor is then
  // placed anew for "de", which is written again although it did not change.
  EXPECT_EQ(renderer.render(frame_of("a⚠\ufe0fde")),
            framed("\x1b[1;2H\x1b[0m  \x1b[1;2H⚠\ufe0f\x1b[1;4Hde"));
}

TEST(Renderer, ColoursOffKeepsWeightAndShowsTheStandIn) {
  Buffer frame =
      frame_of("a", {Rgb(0x010203), Rgb(0x040506), Weight::Bold, Monochrome::Reverse}, 3);
  frame.write(1, 0, 3, "b", {.fg = Color::Kind::Red, .monochrome = Monochrome::Dim});
  EXPECT_EQ(Renderer().render(frame),
            framed("\x1b[1;1H\x1b[0;1m\x1b[38;2;1;2;3m\x1b[48;2;4;5;6ma\x1b[0m\x1b[31mb\x1b[39m "));
  // Without colours, bold stays and the monochrome styles appear instead: 7 for reverse and 2 for
  // dim.
  EXPECT_EQ(Renderer(false).render(frame), framed("\x1b[1;1H\x1b[0;1;7ma\x1b[0;2mb\x1b[0m "));
}

}  // namespace
}  // namespace orvex::tui
