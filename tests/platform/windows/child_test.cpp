#include "platform/child.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <future>

#include "base/text.h"
#include "platform/files.h"
#include "platform/windows/command_text.h"
#include "platform/windows/win32.h"
#include "support/scoped_env.h"
#include "support/wait.h"
#include "support/windows/stand_in.h"

namespace orvex::platform {
namespace {

using namespace std::chrono_literals;
using test::copy_stand_in;

// A child that ends with a failing code still yields a result. Only an error from `run_child`
// becomes an exception, which fails the test with the error's text.
ChildResult run(const Command& command) {
  const auto result = run_child(command);
  if (!result) throw std::runtime_error(result.error().text);
  return *result;
}

TEST(Child, ArgumentsArriveAsTheyWereGiven) {
  const test::TempFolder folder;
  Command command{copy_stand_in(folder, "Prögram Files/tool.exe"), {"echo"}};
  std::string expected;
  for (const std::string argument : {"", "a b", "\"", "a\\\"b c", "C:\\a b\\", "\\\\", "a\\\\\"",
                                     "a\tb\nc", "*", "%PATH% & ^|", "文件 😀"}) {
    command.arguments.push_back(argument);
    expected += '<' + argument + '>';
  }
  EXPECT_EQ(run(command).out, expected);
  // The length 3 keeps the NUL inside the string. A Windows command line ends at its first NUL, so
  // such an argument can't be passed on and is refused.
  EXPECT_FALSE(run_child({command.program, {"echo", std::string("a\0b", 3)}}));
}

TEST(Child, MoreThanAPipeHoldsPassesBothWays) {
  const std::string input(1 << 20, 'x');
  const ChildResult result = run({ORVEX_STAND_IN, {"cat", "exit=0"}, {}, {}, {}, input});
  EXPECT_TRUE(result.success && result.out == input && result.err == input);

  // This child ends without reading its input, which must count neither as an error nor change the
  // reported exit code.
  const ChildResult unread = run({ORVEX_STAND_IN, {"exit=3"}, {}, {}, {}, input});
  EXPECT_THAT(unread, testing::FieldsAre(false, "exit code: 3", "", ""));
  EXPECT_EQ(run({ORVEX_STAND_IN, {"exit=0xC0000005"}}).status_text, "exit code: 0xc0000005");
}

TEST(Child, OutputAndErrorsTogetherMayReachTheLimitAndNoMore) {
  Command command{ORVEX_STAND_IN, {"cat", "exit=0"}, {}, {}, {}, std::string(1 << 20, 'x')};
  // `cat` sends 1 MiB to each stream, 2,097,152 bytes together, which is exactly the limit. One
  // byte less must overflow.
  command.output_limit = 2 << 20;
  EXPECT_TRUE(run(command).success);
  command.output_limit -= 1;
  EXPECT_TRUE(run_child(command).error().overflowed);
}

TEST(Child, ItGetsTheEnvironmentAndFolderAskedFor) {
  const test::TempFolder folder;
  // The names differ in case from those in the command, as Windows ignores case there. Were
  // `Dropped` or `Changed` missed, a `b` or `c` would appear in the output.
  const test::ScopedEnv kept("KEPT", "ä"), dropped("Dropped", "b"), changed("Changed", "c");
  const ChildResult result =
      run({.program = ORVEX_STAND_IN,
           .arguments = {"env=KEPT", "env=Dropped", "env=Changed", "folder", "exit=0"},
           .env_remove = {"DROPPED"},
           .env_set = {{"CHANGED", "文"}},
           .working_folder = folder.make_folder("ö")});
  EXPECT_EQ(result.out, "ä文" + folder.path("ö"));
}

TEST(Child, ItInheritsNoOtherHandle) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const Handle event = own(::CreateEventW(&inheritable, TRUE, FALSE, nullptr));
  for (const Streams streams : {Streams::Captured, Streams::Inherited}) {
    EXPECT_TRUE(run({.program = ORVEX_STAND_IN,
                     .arguments = {fmt::format("signal={}", event.raw()), "exit=0"},
                     .streams = streams})
                    .success);
    EXPECT_EQ(::WaitForSingleObject(raw(event), 0), DWORD{WAIT_TIMEOUT});
  }
}

TEST(Child, ADaemonLeftBehindIsNotWaitedFor) {
  // The spawned copy shares the child's streams and outlives it, so waiting for the end of the
  // output would last as long as the copy does.
  const ChildResult result =
      run({.program = ORVEX_STAND_IN, .arguments = {"spawn", "exit=0"}, .timeout = 60s});
  EXPECT_TRUE(result.success);
  const Pid pid = std::stoul(result.out);
  const auto records = ProcessReader().read();
  const auto daemon = std::ranges::find(records, pid, &ProcessRecord::pid);
  ASSERT_NE(daemon, records.end());
  EXPECT_TRUE(*end_process_if({pid, daemon->started_at_ms}, Ending::Force,
                              [](auto command) { return command == "copy"; }));
}

TEST(Child, WhenItsTimeIsUpItIsEndedWithItsHelpers) {
  const auto helper_runs = [] {
    return std::ranges::count(ProcessReader().read(), "copy", &ProcessRecord::command) > 0;
  };
  // Run on another thread so that the helper can be seen alive first. Without that, its absence at
  // the end would prove nothing.
  auto outcome = std::async(std::launch::async, [] {
    return run_child({.program = ORVEX_STAND_IN, .arguments = {"spawn"}});
  });
  EXPECT_TRUE(test::eventually(helper_runs));
  EXPECT_TRUE(outcome.get().error().timed_out);
  EXPECT_TRUE(test::eventually([&] { return !helper_runs(); }));
}

TEST(Child, TheCurrentFolderIsNeverSearched) {
  const test::TempFolder folder;
  copy_stand_in(folder, "here/planted.exe");
  copy_stand_in(folder, "here/bin/planted.exe");
  copy_stand_in(folder, "on path/tool.exe");
  const test::ScopedEnv path("PATH", fmt::format(".;;bin;\"{}\"", folder.path("on path")));
  // Kept to return to later. The results are checked only after the return, and `run_child` is
  // used because an exception from `run` would skip it.
  const std::wstring before = native_path(".");
  ASSERT_TRUE(::SetCurrentDirectoryW(native_path(folder.path("here")).c_str()));
  const auto planted = run_child({"planted", {"exit=0"}});
  const auto tool = run_child({"tool", {"exit=0"}});
  ::SetCurrentDirectoryW(before.c_str());
  EXPECT_TRUE(!planted && planted.error().not_found);
  EXPECT_TRUE(tool && tool->success);
}

TEST(Child, ABatchFileIsRunWithPlainWordsOnly) {
  const test::TempFolder folder;
  copy_stand_in(folder, "npm (x86)/real.exe");
  // A file without an extension that Windows can't start, beside the batch file of the same name,
  // which must be chosen instead.
  folder.write("npm (x86)/tool", "#!/bin/sh\n");
  folder.write("npm (x86)/tool.cmd", "@\"%~dp0real.exe\" %*\r\n");
  const test::ScopedEnv path("PATH", folder.path("npm (x86)"));
  const ChildResult result =
      run({.program = "tool", .arguments = {"cat", "echo", "--tools", "", "-"}, .input = "a & b"});
  EXPECT_EQ(result.out, "a & b<--tools><><->");
  EXPECT_TRUE(result.success);

  // `cmd.exe` gives several of these characters a meaning of its own, so such arguments are
  // refused rather than quoted. The same text is accepted as standard input above.
  for (const char* argument :
       {"a&b", "\"", "%PATH%", "!a!", "a b", "a\nb", "^", "C:\\work", "＂"}) {
    EXPECT_FALSE(run_child({"tool", {"echo", argument}})) << argument;
  }
  EXPECT_EQ(batch_command_line("C:\\%a%\\tool.cmd", {}), std::nullopt);
}

}  // namespace
}  // namespace orvex::platform
