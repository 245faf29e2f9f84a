#include "support/linux/machine.h"

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <utility>

#include "base/text.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/processes.h"
#include "support/wait.h"

namespace orvex::test {
namespace {

std::string real_search_path() { return platform::env_var("PATH").value_or("/usr/bin:/bin"); }

/// The system's own copy comes first: a version manager's shim would need the user's environment.
Path find_real_program(const std::string& name) {
  // This searches the test process's own PATH, not the one in `env`, which leads only to the
  // machine's `bin`. /usr/bin may well occur twice; the first match wins.
  const std::string folders = "/usr/bin:" + real_search_path();
  for (const std::string_view folder : split(folders, ':')) {
    if (Path path = platform::join_path(folder, name); platform::file_info(path)) return path;
  }
  throw std::runtime_error(name + " is not installed");
}

Path link(const Path& target, const Path& path) {
  // Whatever already has the name stays, so asking twice is harmless, but allow does not replace a
  // script of the same name.
  if (!platform::entry_info(path)) std::filesystem::create_symlink(target, path);
  return path;
}

/// Readable, and searchable or runnable, by every user, whatever the umask.
void open_to_all(const Path& path) {
  std::filesystem::permissions(path, std::filesystem::perms(0755));
}

/// What stand-ins run. One that became another user must still reach it, which the folders above
/// the build may not let it do, so it is a copy in `tools`, unless programs cannot run there.
Path stand_in_program(const TempFolder& tools) {
  struct statvfs folder {};
  if (::statvfs(tools.path().c_str(), &folder) == 0 && (folder.f_flag & ST_NOEXEC) != 0)
    return ORVEX_STAND_IN;
  open_to_all(tools.path());
  open_to_all(tools.path("stand-ins"));
  std::filesystem::copy_file(ORVEX_STAND_IN, tools.path("stand-in"));
  open_to_all(tools.path("stand-in"));
  return tools.path("stand-in");
}

}  // namespace

Machine::Machine() {
  env = {{"HOME", home.path()},
         {"PATH", tools_.make_folder("bin")},
         {"TMPDIR", tools_.make_folder("tmp")},
         {"LANG", "C.UTF-8"},
         {"TZ", "UTC"}};
  // Has to exist before the next call, which changes its permissions and would throw if it were
  // missing.
  tools_.make_folder("stand-ins");
  stand_in_program_ = stand_in_program(tools_);
}

Machine::~Machine() {
  // A pid that end has killed is no longer listed, so a later process with the same number is not
  // hit.
  for (const Pid pid : started_) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

void Machine::allow(const std::string& program) const {
  link(find_real_program(program), tools_.path("bin/" + program));
}

Path Machine::script(const std::string& name, const std::string& body) const {
  const Path path = tools_.path("bin/" + name);
  // Clears whatever has the name. A link made by allow goes itself, and the real program behind it
  // stays.
  tools_.remove("bin/" + name);
  // The script sets a PATH of its own because the one it inherits holds only the machine's `bin`.
  const std::string text = fmt::format("#!/bin/sh\nPATH=/usr/bin:/bin\n{}\n", body);
  EXPECT_TRUE(platform::replace_file(path, text, platform::FileUse::Program));
  return path;
}

Path Machine::stand_in(const std::string& name) const {
  return link(stand_in_program_, tools_.path("stand-ins/" + name));
}

std::vector<StandIn> Machine::start(const std::string& name, std::vector<std::string> arguments,
                                    const Path& folder, int more) {
  const auto expected = 1 + std::ranges::count(arguments, "--") + more;
  const Path report = tools_.write("ready", "");
  // Anew, so that what those started earlier say cannot count against these.
  tools_.remove("failures");
  const Path failures = tools_.write("failures", "");
  // The shell leaves the stand-in behind, so that it is no descendant of the test.
  arguments.insert(arguments.begin(),
                   {"/bin/sh", "-c", R"(exec 2>>"$2" >>"$1"; cd "$3" || exit; shift 3; "$@" &)",
                    "start", report, failures, folder, stand_in(name)});
  run(arguments);
  // Counts line feeds, so a line that is still being written is not taken for a finished report.
  const auto ready = [&] { return std::ranges::count(tools_.read("ready"), '\n'); };
  // Output in the failures ends the wait early. The result is not needed here, as the checks below
  // tell the cases apart.
  eventually([&] { return ready() >= expected || !tools_.read("failures").empty(); });

  std::vector<StandIn> family;
  std::istringstream lines(tools_.read("ready"));
  for (StandIn next; lines >> next.pid >> next.port;) {
    family.push_back(next);
    // Listed before the checks that may throw, so that the destructor also ends an incomplete
    // family.
    started_.push_back(next.pid);
  }
  if (const std::string said = tools_.read("failures"); !said.empty())
    throw std::runtime_error("a stand-in could not start: " + std::string(trim(said)));
  if (std::cmp_less(family.size(), expected))
    throw std::runtime_error(fmt::format("{} of {} stand-ins got ready", family.size(), expected));
  return family;
}

void Machine::end(Pid pid) {
  // Accepts only a pid that start gave and that has not been ended yet. On a mismatch the
  // assertion leaves the function before the kill.
  ASSERT_EQ(std::erase(started_, pid), 1U);
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  // kill only sends the signal; after this wait a caller can count on the pid being gone from the
  // process table.
  EXPECT_TRUE(eventually([&] { return !is_running(pid); }));
}

platform::Command Machine::command(const std::vector<std::string>& arguments) const {
  const std::string& program = arguments.front();
  // A bare name is looked up in the real system, so it runs even without allow, but a script has
  // to be given by the path that script returned.
  return {.program = contains(program, "/") ? program : find_real_program(program),
          .arguments = {arguments.begin() + 1, arguments.end()},
          .env_remove = platform::env_var_names(),
          .env_set = {env.begin(), env.end()},
          .working_folder = home.path(),
          .timeout = std::chrono::seconds(60)};
}

platform::ChildResult Machine::run(const std::vector<std::string>& arguments) const {
  const auto result = platform::run_child(command(arguments));
  if (!result) throw std::runtime_error(arguments.front() + ": " + result.error().text);
  return *result;
}

platform::ChildResult Machine::orvex(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), ORVEX_PROGRAM);
  return run(arguments);
}

json::Value Machine::snapshot() {
  const platform::ChildResult result = orvex({"--json"});
  EXPECT_TRUE(result.success) << result.err;
  const auto document = parser_.parse_exact(result.out);
  EXPECT_TRUE(document) << result.out;
  return document ? *document : json::Value();
}

std::optional<std::string> cannot_run_as(int user) {
  if (::geteuid() != 0) return "running as another user needs root";
  const auto id = static_cast<uid_t>(user);
  const pid_t child = ::fork();
  if (child < 0) return fmt::format("no process could be started: {}", std::strerror(errno));
  // The trial needs a process of its own, since giving up the real, effective and saved ids cannot
  // be undone. errno travels back as the exit status, which the parent turns into text, and _exit
  // skips the exit handlers copied from the test.
  if (child == 0) ::_exit(::setresuid(id, id, id) == 0 ? 0 : errno);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  return fmt::format("user {} cannot be had here: {}", user, std::strerror(WEXITSTATUS(status)));
}

bool owns_process_table() { return ::getppid() == 1; }

std::string shell_word(const std::string& text) {
  // Single quotes cannot be escaped inside single quotes, so each one closes the word, adds a
  // quoted one and opens it again: it's becomes 'it'\''s'.
  return "'" + replace_all(text, "'", R"('\'')") + "'";
}

bool is_running(Pid pid) {
  return std::ranges::count(platform::ProcessReader().read(), pid, &platform::ProcessRecord::pid) >
         0;
}

std::vector<json::Value> items_of(json::Value array) {
  std::vector<json::Value> items;
  for (const json::Value item : array.items()) items.push_back(item);
  return items;
}

}  // namespace orvex::test
