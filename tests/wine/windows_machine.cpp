/*
 * Sets up a Wine prefix for a test, and turns names in the user's profile into a Windows path and
 * a host path for the same file. The constructor must set the host's environment before it asks
 * Wine for the profile, and the other methods build on the two paths found there. Processes begun
 * by start are remembered by pid and killed in the destructor. Machines on the same prefix share
 * one profile, so constructing another clears the folders under the first.
 */
#include "wine/windows_machine.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/text.h"
#include "platform/files.h"
#include "platform/path.h"
#include "support/wait.h"

namespace orvex::test {

namespace fs = std::filesystem;

WindowsMachine::WindowsMachine() {
  const auto prefix = platform::env_var("ORVEX_TEST_PREFIX");
  if (!prefix) throw std::runtime_error("these tests are run by scripts/windows");
  host.env["WINEPREFIX"] = *prefix;
  for (const char* name : {"WINEDEBUG", "WINEDLLOVERRIDES", "TMPDIR"}) {
    host.env[name] = platform::env_var(name).value_or("");
  }
  // cmd ends its line with \r\n, which would otherwise end up inside each path built from this.
  windows_profile_ = trim(host.run({"wine", "cmd", "/c", "echo", "%USERPROFILE%"}).out);
  const std::string user = windows_profile_.substr(windows_profile_.find_last_of('\\') + 1);
  host_profile_ = platform::join_path(*prefix, "drive_c/users", user);
  for (const char* name : {".claude", "AppData/Roaming/orvex", "AppData/Local/orvex"}) {
    fs::remove_all(host_path(name));
  }
}

WindowsMachine::~WindowsMachine() {
  // A process that has already ended only makes taskkill fail, and that result is ignored.
  for (const Pid pid : started_) host.run({"wine", "taskkill", "/f", "/pid", std::to_string(pid)});
}

Path WindowsMachine::windows_path(std::string_view name) const {
  return windows_profile_ + '\\' + replace_all(name, "/", "\\");
}

Path WindowsMachine::host_path(std::string_view name) const {
  return platform::join_path(host_profile_, name);
}

void WindowsMachine::copy_to_profile(const TempFolder& files) const {
  fs::copy(files.path(), host_profile_,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string WindowsMachine::read(std::string_view name) const {
  const auto content = platform::read_file(host_path(name));
  return content ? *content : "";
}

Pid WindowsMachine::start(std::string_view name) {
  const fs::path file = host_path(name);
  fs::create_directories(file.parent_path());
  // Folders such as shop are not cleared by the constructor, so the copy may be there from an
  // earlier test.
  fs::copy_file(ORVEX_WINDOWS_BUILD "/tests/stand_in.exe", file, fs::copy_options::skip_existing);
  // Emptied first, or a second start would read the pid reported by the one before.
  const Path report = host.home.write("ready", "");
  host.run({"sh", "-c", R"(cd "$1"; /usr/bin/wine "$2" >"$0" 2>&1 &)", report, file.parent_path(),
            windows_path(name)});
  // Waiting for the newline keeps a half-written pid from being read, such as 12 of 1234.
  EXPECT_TRUE(eventually([&] { return host.home.read("ready").ends_with('\n'); }));
  return started_.emplace_back(std::stoul(host.home.read("ready")));
}

bool WindowsMachine::is_running(Pid pid) const {
  const std::string listing = host.run({"wine", "wmic", "process", "get", "ProcessId"}).out;
  // The listing is UTF-16.
  const std::string text = replace_all(listing, std::string(1, '\0'), "");
  // Whole words are compared, so pid 32 is not found in 320.
  return std::ranges::count(split_words(text), std::to_string(pid)) > 0;
}

platform::ChildResult WindowsMachine::orvex(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), {"wine", program()});
  return host.run(arguments);
}

}  // namespace orvex::test
