/*
 * Runs the Windows build under Wine with its output captured, and checks exit status, text, JSON
 * and the files left in the user's profile. Tests that need input build it in a TempFolder on the
 * host and copy it into the profile before the program runs. Constructing a WindowsMachine clears
 * the profile's agent and orvex folders, so what one test puts there does not reach the next.
 */
#include <gmock/gmock.h>

#include <regex>

#include "base/text.h"
#include "support/claude_files.h"
#include "wine/windows_machine.h"

namespace orvex::test {
namespace {

using testing::HasSubstr;

TEST(WindowsProgram, ItNeedsOnlyTheSystemsLibraries) {
  const std::string headers =
      Machine().run({"x86_64-w64-mingw32-objdump", "-p", WindowsMachine::program()}).out;
  std::vector<std::string> libraries;
  for (const std::string_view line : split(headers, '\n')) {
    // The last word of "DLL Name: KERNEL32.dll" is kept as kernel32.dll, so the case used in the
    // import table does not matter.
    if (contains(line, "DLL Name:")) libraries.push_back(ascii_lower(split_words(line).back()));
  }
  // An empty list is a subset of anything, so this is the check that fails when objdump prints
  // nothing.
  EXPECT_THAT(libraries, testing::Contains("kernel32.dll"));
  EXPECT_THAT(libraries, testing::IsSubsetOf({"advapi32.dll", "kernel32.dll", "msvcrt.dll",
                                              "ntdll.dll", "ole32.dll", "shell32.dll"}));
}

TEST(WindowsProgram, ArgumentsAndErrorsAreUnicode) {
  const auto result = WindowsMachine().orvex({"--theme", "grün 文"});
  EXPECT_EQ(result.status_text, "exit status: 1");
  EXPECT_THAT(result.err, testing::StartsWith("unknown theme 'grün 文'. "));
}

TEST(WindowsProgram, TheDemoPrintsWhatItDoesOnLinux) {
  const WindowsMachine windows;
  // The two runs happen at different moments, so times in seconds or milliseconds are masked:
  // 1700000000 and 1700000000123 both become TIME, while a 12-digit number stays.
  const std::regex unix_time(R"(\b\d{10}(\d{3})?\b)");
  for (const char* mode : {"--json", "--once"}) {
    const auto result = windows.orvex({"--demo", mode});
    EXPECT_TRUE(result.success && result.out.size() > 100) << result.err;
    EXPECT_EQ(std::regex_replace(result.out, unix_time, "TIME"),
              std::regex_replace(windows.host.orvex({"--demo", mode}).out, unix_time, "TIME"));
  }
}

TEST(WindowsProgram, ASessionInAFolderWithANonAsciiNameIsListed) {
  WindowsMachine windows;
  // The process has to start first, because its pid goes into the session file.
  const ClaudeSession session{.pid = windows.start("Büro 项目/claude.exe"),
                              .cwd = windows.windows_path("Büro 项目"),
                              .started_at_ms = just_now_ms()};
  const TempFolder files;
  session.write(files, prompt_record("grüß dich") + assistant_record({text_block("Hallo")}));
  windows.copy_to_profile(files);

  json::Parser parser;
  const std::string printed = windows.orvex({"--json"}).out;
  const auto sessions = items_of(parser.parse(printed)["sessions"]);
  ASSERT_EQ(sessions.size(), 1U) << printed;
  EXPECT_EQ(sessions[0]["pid"].u64(), session.pid);
  EXPECT_EQ(sessions[0]["cwd"].text(), session.cwd);
  EXPECT_EQ(sessions[0]["project_name"].text(), "Büro 项目");
  EXPECT_EQ(sessions[0]["config_root"].text(), "~/.claude");
  EXPECT_EQ(sessions[0]["summary"].text(), "grüß dich");
  EXPECT_EQ(sessions[0]["total_tokens"].u64(), 30U);
}

TEST(WindowsProgram, SetupInstallsTheHookAndKeepsOtherSettings) {
  const WindowsMachine windows;
  const TempFolder files;
  files.write(".claude/settings.json", R"({"model": "größer"})");
  windows.copy_to_profile(files);
  // The second run meets the settings and script of the first, and must neither fail nor lose the
  // model.
  for (int run = 0; run < 2; ++run) {
    const auto result = windows.orvex({"--setup"});
    EXPECT_TRUE(result.success) << result.err;
    EXPECT_THAT(result.out,
                HasSubstr("✓ updated " + windows.windows_path(".claude/settings.json")));
  }
  json::Parser parser;
  const json::Value settings = parser.parse(windows.read(".claude/settings.json"));
  EXPECT_EQ(settings["model"].text(), "größer");
  EXPECT_THAT(std::string(settings["statusLine"]["command"].text()),
              HasSubstr(windows.windows_path(".claude/orvex-statusline.sh")));
  // The bare line feed matters: with a carriage return before it, the kernel would look for an
  // interpreter whose name ends in one.
  EXPECT_THAT(windows.read(".claude/orvex-statusline.sh"), testing::StartsWith("#!/bin/bash\n"));
}

}  // namespace
}  // namespace orvex::test
