/*
 * Drives a tmux server through Machine::run, with each command naming a socket in the machine's
 * home and an empty configuration. The constructor opens the session that later commands address,
 * type and press send keys to it, and shows and drops poll its screen until a text comes or goes.
 */
#include "support/linux/tmux.h"

#include <fmt/core.h>

#include "base/text.h"
#include "cli/kill_keys.h"
#include "support/wait.h"

namespace orvex::test {
namespace {

// Named in full, so that keys and captures still reach this window when a test has made another
// one current.
constexpr const char* FIRST_WINDOW = "main:0";

}  // namespace

Tmux::Tmux(const Machine& machine, int columns, int rows) : machine_(machine) {
  run({"new-session", "-d", "-s", "main", "-x", std::to_string(columns), "-y", std::to_string(rows),
       "/bin/sh", "-i"});
}

Tmux::~Tmux() { run({"kill-server"}); }

std::string Tmux::run(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(),
                   {"tmux", "-u", "-f", "/dev/null", "-S", machine_.home.path("tmux.socket")});
  std::string out = machine_.run(arguments).out;
  if (out.ends_with('\n')) out.pop_back();
  return out;
}

void Tmux::type(const std::string& bytes) const {
  // As numbers, the bytes are safe from tmux's own reading of its arguments.
  std::vector<std::string> arguments = {"send-keys", "-t", FIRST_WINDOW, "-H"};
  // Goes byte by byte, so "é" is sent as c3 and a9. As unsigned char, a byte above 7f cannot turn
  // negative.
  for (const unsigned char byte : bytes) arguments.push_back(fmt::format("{:x}", byte));
  run(arguments);
}

void Tmux::press(char key) const {
  // Longer than a held key's repeats, which may come only so far apart.
  std::this_thread::sleep_for(std::chrono::milliseconds(KillKeys::REPEAT_GAP_MS + 100));
  type({key});
}

bool Tmux::press_x_until(const std::string& text) const {
  return eventually([&] {
    press('x');
    press('x');
    // Lets the repeat gap run out before the screen is read, so a kill that waits for it has had
    // its time.
    std::this_thread::sleep_for(std::chrono::milliseconds(KillKeys::REPEAT_GAP_MS + 250));
    return contains(screen(), text);
  });
}

std::string Tmux::query(const std::string& format) const {
  return run({"display-message", "-p", "-t", FIRST_WINDOW, format});
}

std::string Tmux::screen() const { return run({"capture-pane", "-p", "-t", FIRST_WINDOW}); }

testing::AssertionResult Tmux::shows(const std::string& text) const { return wait_for(text, true); }

testing::AssertionResult Tmux::drops(const std::string& text) const {
  return wait_for(text, false);
}

testing::AssertionResult Tmux::wait_for(const std::string& text, bool present) const {
  if (eventually([&] { return contains(screen(), text) == present; })) {
    return testing::AssertionSuccess();
  }
  // Reads the screen anew, so the text shown may be later than the last one compared.
  return testing::AssertionFailure() << "the screen is\n" << screen();
}

}  // namespace orvex::test
