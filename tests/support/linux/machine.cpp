#include "support/linux/machine.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>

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
  const std::string folders = "/usr/bin:" + real_search_path();
  for (const std::string_view folder : split(folders, ':')) {
    if (Path path = platform::join_path(folder, name); platform::file_info(path)) return path;
  }
  throw std::runtime_error(name + " is not installed");
}

Path link(const Path& target, const Path& path) {
  if (!platform::entry_info(path)) std::filesystem::create_symlink(target, path);
  return path;
}

}  // namespace

Machine::Machine() {
  env = {{"HOME", home.path()},
         {"PATH", tools_.make_folder("bin")},
         {"TMPDIR", tools_.make_folder("tmp")},
         {"LANG", "C.UTF-8"},
         {"TZ", "UTC"}};
  tools_.make_folder("stand-ins");
}

Machine::~Machine() {
  for (const Pid pid : started_) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

void Machine::allow(const std::string& program) const {
  link(find_real_program(program), tools_.path("bin/" + program));
}

Path Machine::script(const std::string& name, const std::string& body) const {
  const Path path = tools_.path("bin/" + name);
  tools_.remove("bin/" + name);
  const std::string text = fmt::format("#!/bin/sh\nPATH=/usr/bin:/bin\n{}\n", body);
  EXPECT_TRUE(platform::replace_file(path, text, platform::FileUse::Program));
  return path;
}

Path Machine::stand_in(const std::string& name) const {
  return link(ORVEX_STAND_IN, tools_.path("stand-ins/" + name));
}

std::vector<StandIn> Machine::start(const std::string& name, std::vector<std::string> arguments,
                                    const Path& folder, int more) {
  const auto expected = 1 + std::ranges::count(arguments, "--") + more;
  const Path report = tools_.write("ready", "");
  // The shell leaves the stand-in behind, so that it is no descendant of the test.
  arguments.insert(arguments.begin(), {"/bin/sh", "-c", R"(cd "$1"; shift; "$@" >>"$0" 2>&- &)",
                                       report, folder, stand_in(name)});
  run(arguments);
  EXPECT_TRUE(
      eventually([&] { return std::ranges::count(tools_.read("ready"), '\n') >= expected; }));

  std::vector<StandIn> family;
  std::istringstream lines(tools_.read("ready"));
  for (StandIn next; lines >> next.pid >> next.port;) {
    family.push_back(next);
    started_.push_back(next.pid);
  }
  return family;
}

void Machine::end(Pid pid) {
  ASSERT_EQ(std::erase(started_, pid), 1U);
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  EXPECT_TRUE(eventually([&] { return !is_running(pid); }));
}

platform::Command Machine::command(const std::vector<std::string>& arguments) const {
  const std::string& program = arguments.front();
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
