#pragma once

#include <gmock/gmock.h>

#include "support/screen.h"
#include "support/temp_folder.h"
#include "ui/frame.h"

namespace orvex::test {

/// An app with four sessions and data for every panel, at `NOON` and in English.
class ScreenFixture : public testing::Test {
 protected:
  struct Position {
    int column;
    int row;
  };

  ScreenFixture();

  /// Draws into `screen` and gives its text.
  std::string draw(int width, int height);
  /// Where the last frame first shows a text. Fails the test when it does not.
  Position find(std::string_view text) const;
  tui::Style style_of(std::string_view text) const;

  TempFolder home;
  App app{Theme::default_theme(), {.language = "en"}, home.user_folders()};
  tui::Buffer screen;
};

}  // namespace orvex::test
