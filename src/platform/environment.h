#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/time.h"
#include "base/types.h"

// What surrounds this program: arguments, variables, the user's folders, clocks, standard streams.
namespace orvex::platform {

/// Prepares the process, so that a closed pipe or a full disk is an error and not a signal, and
/// gives the arguments as UTF-8, the program's own path first.
std::vector<std::string> start_program(int argc, char** argv);

std::optional<std::string> env_var(const std::string& name);
std::vector<std::string> env_var_names();

/// Each is absent when the system does not name it. Looked up once and handed down, so that tests
/// can put their own in place of the user's.
struct UserFolders {
  std::optional<Path> profile;
  /// Holds programs' settings: the roaming application-data folder on Windows.
  std::optional<Path> config;
  /// Holds programs' caches: the local application-data folder on Windows.
  std::optional<Path> cache;
  /// Holds programs' data by the XDG rule, which some agents follow on Windows too.
  std::optional<Path> data;
};
UserFolders user_folders();

/// The XDG rule: the variable's value when it is an absolute path, else the usual folder in the
/// profile. A relative value would make the folder depend on where this program was started.
std::optional<Path> xdg_folder(const std::string& variable, const std::optional<Path>& profile,
                               std::string_view usual_name);

Now read_clock();

Result<> write_stdout(std::string_view text);
/// A failure here has nowhere to be reported.
void write_stderr(std::string_view text);

}  // namespace orvex::platform
