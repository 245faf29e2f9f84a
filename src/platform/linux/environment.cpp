#include "platform/environment.h"

#include <malloc.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/linux/posix.h"
#include "platform/path.h"

namespace orvex::platform {
namespace {

std::optional<Path> profile_folder() {
  if (auto home = env_var("HOME"); home && !home->empty()) return home;
  const passwd* user = ::getpwuid(::getuid());
  if (user == nullptr || user->pw_dir[0] == '\0') return std::nullopt;
  return user->pw_dir;
}

template <class Clock>
std::uint64_t clock_ms() {
  const auto ms = duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
  return ms.count() < 0 ? 0 : ms.count();
}

}  // namespace

std::vector<std::string> start_program(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Inherited as ignored, it would hide how child programs ended.
  std::signal(SIGCHLD, SIG_DFL);
  // Left to itself, glibc raises this threshold after one huge line and then keeps such memory.
  ::mallopt(M_MMAP_THRESHOLD, 512 << 10);
  // The buffers of an ordinary pass are kept for the next, which saves faulting them in again.
  ::mallopt(M_TRIM_THRESHOLD, 1 << 20);
  // Each thread would otherwise take an arena of its own and keep that much in each: detached
  // title jobs, saves and git runs would leave their buffers behind in several.
  ::mallopt(M_ARENA_MAX, 1);
  return {argv, argv + argc};
}

std::optional<std::string> env_var(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return value;
}

std::vector<std::string> env_var_names() {
  std::vector<std::string> names;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    names.emplace_back(text.substr(0, text.find('=')));
  }
  return names;
}

UserFolders user_folders() {
  const auto profile = profile_folder();
  return {.profile = profile,
          .config = xdg_folder("XDG_CONFIG_HOME", profile, ".config"),
          .cache = xdg_folder("XDG_CACHE_HOME", profile, ".cache"),
          .data = xdg_folder("XDG_DATA_HOME", profile, ".local/share")};
}

Now read_clock() {
  Now now{.unix_ms = clock_ms<std::chrono::system_clock>(),
          .steady_ms = clock_ms<std::chrono::steady_clock>()};
  const auto secs = static_cast<std::time_t>(now.unix_secs());
  std::tm local{};
  if (::localtime_r(&secs, &local) != nullptr) {
    now.utc_offset_secs = static_cast<std::int32_t>(local.tm_gmtoff);
  }
  return now;
}

Result<> write_stdout(std::string_view text) { return write_all(STDOUT_FILENO, text); }

void write_stderr(std::string_view text) { (void)write_all(STDERR_FILENO, text); }

}  // namespace orvex::platform
