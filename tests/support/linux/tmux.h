#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/linux/machine.h"

namespace orvex::test {

/// A private tmux server on a machine, with one window that runs an interactive shell.
class Tmux {
 public:
  Tmux(const Machine& machine, int columns, int rows);
  Tmux(const Tmux&) = delete;
  ~Tmux();

  /// Runs a tmux command and gives its output without the last line feed.
  std::string run(std::vector<std::string> arguments) const;
  /// Sends these bytes to the first window.
  void type(const std::string& bytes) const;
  /// Types a key by itself, as a person does.
  void press(char key) const;
  /// Presses `x` twice until the screen shows the text. On a busy machine a second press may come
  /// too late, and only arm again; the kill follows once no repeat has.
  bool press_x_until(const std::string& text) const;
  /// The value of a tmux format such as "#{alternate_on}" for the first window.
  std::string query(const std::string& format) const;
  std::string screen() const;

  /// These wait, and on failure show the screen.
  testing::AssertionResult shows(const std::string& text) const;
  testing::AssertionResult drops(const std::string& text) const;

 private:
  testing::AssertionResult wait_for(const std::string& text, bool present) const;

  const Machine& machine_;
};

}  // namespace orvex::test
