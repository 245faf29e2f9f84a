#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io/json.h"
#include "platform/child.h"
#include "support/temp_folder.h"

namespace orvex::test {

struct StandIn {
  Pid pid = 0;
  /// 0 unless it listens.
  Port port = 0;
};

/// A make-believe user's machine for the built program: a throw-away home, an environment made
/// from scratch, a search path that holds only what the test puts there, and stand-in processes.
class Machine {
 public:
  Machine();
  ~Machine();

  TempFolder home;
  /// Of everything that `run` and `start` launch.
  std::map<std::string, std::string> env;

  /// Puts one of the real system's programs on the search path.
  void allow(const std::string& program) const;
  /// Puts a shell script on the search path. It can use the real system's tools.
  Path script(const std::string& name, const std::string& body) const;
  /// The stand-in program under this name, off the search path; see tests/stand_in.
  Path stand_in(const std::string& name) const;

  /// Starts `stand_in(name)` in `folder`, and waits until it and each stand-in that it starts
  /// after "--" are ready. Gives them from the outermost on; all are ended with the machine. A
  /// shell after "--" counts as the first stand-in that it starts, and `more` as the others, which
  /// are given in the order in which they got ready. Throws, with what they said, when one cannot
  /// start or they are not all ready within the usual wait.
  std::vector<StandIn> start(const std::string& name, std::vector<std::string> arguments,
                             const Path& folder, int more = 0);
  /// Ends one stand-in, leaving its children.
  void end(Pid pid);

  /// The arguments as a command with this machine's environment, to be run in its home.
  platform::Command command(const std::vector<std::string>& arguments) const;
  platform::ChildResult run(const std::vector<std::string>& arguments) const;
  platform::ChildResult orvex(std::vector<std::string> arguments) const;
  /// What `orvex --json` prints; valid until the next call.
  json::Value snapshot();

 private:
  TempFolder tools_;
  Path stand_in_program_;
  std::vector<Pid> started_;
  json::Parser parser_;
};

/// Why no process of this test can become `user`, if none can: a test that needs one is skipped.
std::optional<std::string> cannot_run_as(int user);
/// Whether this test has a process table of its own, in which it may choose the next pid.
bool owns_process_table();
/// The text as one word of a shell's command line.
std::string shell_word(const std::string& text);

bool is_running(Pid pid);

/// The items of a JSON array.
std::vector<json::Value> items_of(json::Value array);

}  // namespace orvex::test
