#include "base/text.h"
#include "base/utf8.h"
#include "platform/child.h"
#include "platform/processes.h"

namespace orvex::platform {

Result<bool> end_process_if(Pid pid, Ending ending,
                            const std::function<bool(std::string_view command)>& is_expected) {
  // To `kill`, 0 means this program's whole process group.
  if (pid == 0) return false;
  const std::string number = std::to_string(pid);
  // With the user's settings `ps` could cut the line, or print "?" for all but ASCII.
  const auto ps = run_child({.program = "ps",
                             .arguments = {"-p", number, "-o", "command="},
                             .env_remove = {"COLUMNS"},
                             .env_set = {{"LC_ALL", "C.UTF-8"}}});
  if (!ps && ps.error().timed_out) return Error{"ps timed out"};
  if (!ps || !is_expected(trim(to_valid_utf8(ps->out)))) return false;

  Command kill{.program = "kill", .arguments = {number}};
  if (ending == Ending::Force) kill.arguments = {"-9", number};
  const auto sent = run_child(kill);
  if (!sent) return Error{"cannot run kill: " + sent.error().text};
  if (sent->success) return true;
  const std::string words = join_lines(to_valid_utf8(sent->err), next_nonempty_line, "; ");
  if (words.empty()) return Error{"kill exited " + sent->status_text};
  // The reason follows the program's name and the pid.
  return Error{std::string(trim(split(words, ':').back()))};
}

}  // namespace orvex::platform
