#pragma once

#include "support/linux/machine.h"

namespace orvex::test {

/// The Windows program's machine: the throw-away Wine prefix of support/linux/with_wine. Windows
/// finds a user's folders whatever HOME says, which is why these tests drive it from outside.
class WindowsMachine {
 public:
  /// Starts with a user who has nothing of orvex or of an agent. Throws without such a prefix.
  WindowsMachine();
  ~WindowsMachine();

  /// What runs Wine.
  Machine host;

  /// A path in the user's profile folder, as Windows and as the host name it. Names use "/".
  Path windows_path(std::string_view name) const;
  Path host_path(std::string_view name) const;
  /// Copies the folder's contents into the profile folder.
  void copy_to_profile(const TempFolder& files) const;
  /// Empty when the file is missing.
  std::string read(std::string_view name) const;

  /// Starts the stand-in as this file of the profile, in that file's folder, and gives its pid.
  Pid start(std::string_view name);
  bool is_running(Pid pid) const;

  platform::ChildResult orvex(std::vector<std::string> arguments) const;
  static Path program() { return ORVEX_WINDOWS_BUILD "/orvex.exe"; }

 private:
  Path windows_profile_;
  Path host_profile_;
  std::vector<Pid> started_;
};

}  // namespace orvex::test
