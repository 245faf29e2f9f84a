/*
 * Drives the Windows program's full-screen interface in a tmux pane, typing keys and checking what
 * the pane shows, which processes run and how the terminal is left. The fixture's start only types
 * a shell command, so a test waits for text on the screen before it sends keys. The shell prints
 * the exit status after the program ends, and tests that quit with a key wait for that line.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include <filesystem>

#include "base/text.h"
#include "support/claude_files.h"
#include "support/linux/tmux.h"
#include "support/wait.h"
#include "wine/windows_machine.h"

namespace orvex::test {
namespace {

class WindowsScreen : public testing::Test {
 protected:
  /// Wine's console garbles VT output. Through a pipe it is intact, and keys still arrive.
  void start(const std::string& options) const {
    // Doubled braces are fmt's escape for the shell's own. The echo sits inside the group, so $?
    // is Wine's status and not that of the pipe. The ignored INT is inherited by cat, which thus
    // survives Ctrl+C and still passes on the last output.
    tmux.type(fmt::format(
        "{{ /usr/bin/wine '{}' {}; echo \"ended with $?\"; }} | (trap '' INT; /bin/cat)\r",
        WindowsMachine::program(), options));
  }

  // Declared before tmux, which is built from its host and must be destroyed first.
  WindowsMachine windows;
  Tmux tmux{windows.host, 160, 45};
};

TEST_F(WindowsScreen, ItDrawsTakesKeysAndGivesTheTerminalBack) {
  start("--demo");
  ASSERT_TRUE(tmux.shows("sessions"));
  EXPECT_EQ(tmux.query("#{alternate_on} #{cursor_flag}"), "1 0");

  tmux.type("/grün");
  EXPECT_TRUE(tmux.shows("grün"));
  // Two backspaces take "grün" to "gr", though ü is two bytes in UTF-8, so erasing goes by
  // character.
  tmux.type("\x7f\x7fz");
  EXPECT_TRUE(tmux.shows("grz"));
  // The second row of the config popup is the context panel's.
  tmux.type("\rc\x1b[B q");
  EXPECT_TRUE(eventually([&] {
    return contains(windows.read("AppData/Roaming/orvex/config.toml"), "show_context = false");
  }));

  tmux.type("q");
  EXPECT_TRUE(tmux.shows("ended with 0"));
  EXPECT_EQ(tmux.query("#{alternate_on} #{cursor_flag}"), "0 1");
}

TEST_F(WindowsScreen, ABreakGivesTheTerminalBack) {
  start("--demo --mouse");
  // The pane is also in state "0 1" before the program draws, so without this wait the last check
  // could pass too early.
  ASSERT_TRUE(tmux.shows("sessions"));
  // Wine makes a break of this key even in raw mode.
  tmux.type("\x03");
  EXPECT_TRUE(eventually([&] { return tmux.query("#{alternate_on} #{cursor_flag}") == "0 1"; }));
}

TEST_F(WindowsScreen, AGitThatNeverReturnsEndsWithIt) {
  const TempFolder files;
  ClaudeSession{.pid = windows.start("shop/claude.exe"),
                .cwd = windows.windows_path("shop"),
                .started_at_ms = just_now_ms()}
      .write(files);
  windows.copy_to_profile(files);
  std::filesystem::copy_file(windows.host_path("shop/claude.exe"),
                             windows.host_path("shop/git.exe"));
  const auto git_runs = [&] {
    return contains(windows.host.run({"ps", "-eo", "args"}).out, "git.exe");
  };

  // Wine adds WINEPATH to the program's search path, so the export must precede start for git.exe
  // to be found there.
  tmux.type(fmt::format("export WINEPATH='{}'\r", windows.windows_path("shop")));
  start("");
  ASSERT_TRUE(tmux.shows("sessions"));
  // Without having seen git run, its absence at the end would prove nothing.
  ASSERT_TRUE(eventually(git_runs));
  tmux.type("q");
  EXPECT_TRUE(tmux.shows("ended with 0"));
  EXPECT_TRUE(eventually([&] { return !git_runs(); }));
}

TEST_F(WindowsScreen, TheSelectedSessionIsKilledAndNoOtherProcess) {
  const Pid bystander = windows.start("other/editor.exe");
  const ClaudeSession session{.pid = windows.start("shop/claude.exe"),
                              .cwd = windows.windows_path("shop"),
                              .started_at_ms = just_now_ms()};
  const TempFolder files;
  session.write(files, prompt_record("count sheep") + assistant_record({text_block("One")}));
  windows.copy_to_profile(files);
  start("");
  ASSERT_TRUE(tmux.shows("count sheep"));
  // Keys are read in order, so once the help opened by "?" shows, the four x before it have been
  // handled.
  tmux.type("xxxx?");
  ASSERT_TRUE(tmux.shows("Keybindings"));
  tmux.type(" ");
  ASSERT_TRUE(windows.is_running(session.pid)) << "a burst is no press";

  // On a busy machine the second press may come too late, and only arm again.
  EXPECT_TRUE(eventually([&] {
    // One press arms and the next kills. Running is_running in between keeps the presses apart, so
    // they are not taken for a burst.
    tmux.press('x');
    return !windows.is_running(session.pid);
  }));
  EXPECT_TRUE(tmux.drops("count sheep"));
  EXPECT_TRUE(windows.is_running(bystander));
  tmux.type("q");
  EXPECT_TRUE(tmux.shows("ended with 0"));
}

}  // namespace
}  // namespace orvex::test
