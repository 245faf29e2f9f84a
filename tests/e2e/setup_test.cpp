/*
 * Runs the program with `--setup` against a Machine and judges it by what it leaves in the home
 * folder. The tests write a settings file, run setup and read the file back; the first also runs
 * the installed command through `sh` and looks for its figures in the snapshot. CLAUDE_CONFIG_DIR,
 * where a test sets it, moves the folder away from `.claude` and has to be set before the run. In
 * the refusal and full-disk tests the old text must come back byte for byte.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include <filesystem>

#include "cli/setup.h"
#include "support/claude_files.h"
#include "support/linux/machine.h"

namespace orvex::test {
namespace {

using testing::HasSubstr;

constexpr const char* SETTINGS = ".claude/settings.json";

// The apostrophe, the space and the dollar sign would each break a command that is not quoted for
// the shell.
TEST(Setup, TheInstalledHookFeedsTheQuotaFromAnAwkwardFolder) {
  Machine machine;
  machine.allow("python3");
  const std::string folder = "Ann's $work";
  machine.env["CLAUDE_CONFIG_DIR"] = machine.home.make_folder(folder);
  // A Python that looked for modules in the home folder would load this in place of its own `json`
  // and leave a file named `imported`, which is checked for below.
  machine.home.write("json.py", "open('imported', 'w')");
  const auto first = machine.orvex({"--setup"});
  ASSERT_TRUE(first.success) << first.err;
  // A second run must take the command it finds for its own, not for somebody else's status line.
  EXPECT_EQ(machine.orvex({"--setup"}).out, first.out);

  json::Parser parser;
  const json::Value settings = parser.parse(machine.home.read(folder + "/settings.json"));
  // Going through `sh -c` undoes the quoting in the stored command, so a quoting mistake shows up
  // as a failed run.
  auto hook = machine.command({"sh", "-c", std::string(settings["statusLine"]["command"].text())});
  // The line break inside the object catches a hook that reads one line of its input.
  hook.input = "{\"rate_limits\":\n{\"five_hour\":{\"used_percentage\":42.5,\"resets_at\":99}}}";
  const auto ran = platform::run_child(hook);
  EXPECT_TRUE(ran->success);
  EXPECT_EQ(ran->out, "");
  EXPECT_FALSE(machine.home.exists("imported"));

  // Input without rate limits must neither fail nor wipe the stored figures: 42.5 and 99 are still
  // there afterwards.
  hook.input = "{}";
  EXPECT_TRUE(platform::run_child(hook)->success);
  const json::Value quota = items_of(machine.snapshot()["rate_limits"]).at(0);
  EXPECT_EQ(quota["five_hour_pct"].number(), 42.5);
  EXPECT_EQ(quota["five_hour_resets_at"].u64(), 99U);
  // A window that was never reported stays null, which a reader can tell from 0 percent used.
  EXPECT_EQ(quota["seven_day_pct"].kind(), json::Kind::Null);
}

TEST(Setup, OtherSettingsKeepTheirMeaningAndALinkStaysALink) {
  const Machine machine;
  const Path script = machine.home.path(".claude/orvex-statusline.sh");
  machine.home.make_folder(".claude");
  const Path real = machine.home.write("dotfiles/settings", R"({"statusLine":"old",
      "z":[18446744073709551615,-3,1.50,true,null,{}],"env":{"b":"\u00e9\n","a":[]}})");
  std::filesystem::create_symlink(real, machine.home.path(SETTINGS));
  ASSERT_TRUE(machine.orvex({"--setup"}).success);
  // Read through the link's target: had setup put a plain file in the link's place, this would
  // still hold the old text.
  EXPECT_EQ(machine.home.read("dotfiles/settings"), R"({
  "env": {
    "a": [],
    "b": "é\n"
  },
  "statusLine": {
    "command": )" + json_string(script) + R"(,
    "type": "command"
  },
  "z": [
    18446744073709551615,
    -3,
    1.5,
    true,
    null,
    {}
  ]
})");
}

// Without quotes the shell would split this path at the space in `a b`. Setup accepts the entry as
// its own and writes it back in single quotes.
TEST(Setup, OurOwnUnquotedPathIsRecognised) {
  Machine machine;
  machine.env["CLAUDE_CONFIG_DIR"] = machine.home.make_folder("a b");
  const Path script = machine.home.path("a b/orvex-statusline.sh");
  machine.home.write("a b/settings.json",
                     fmt::format(R"({{"statusLine":{{"command":"{}"}}}})", script));
  EXPECT_TRUE(machine.orvex({"--setup"}).success);
  EXPECT_THAT(machine.home.read("a b/settings.json"), HasSubstr("\"'" + script + "'\""));
}

TEST(Setup, TheCommandIsAbsoluteOrNothingIsWritten) {
  Machine machine;
  machine.env["CLAUDE_CONFIG_DIR"] = "./work";
  const Path folder = machine.home.make_folder("work");
  EXPECT_TRUE(machine.orvex({"--setup"}).success);
  // The leading quote mark pins the start of the command, so a path that still began with `./work`
  // would not match.
  EXPECT_THAT(machine.home.read("work/settings.json"), HasSubstr('"' + folder + "/orvex-"));
  EXPECT_EQ(run_setup({}), 1) << "without a home folder";
}

TEST(Setup, SettingsThatAreNotOursToRewriteStayUntouched) {
  // The last three parse in many readers but cannot be written back faithfully: a key given twice,
  // half of a surrogate pair, and 10^20, which is above the 64-bit limit of about 1.8 * 10^19.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"statusLine":{"command":"my-line"}})", "⚠ statusLine already configured: my-line\n"},
      {R"({"a":1,})", "contains invalid JSON"},
      {"[]", "not an object"},
      {R"({"a":[{"b":1,"b":2}]})", "occurs twice"},
      {R"({"a":"\ud83d"})", "contains invalid JSON"},
      {R"({"a":100000000000000000000})", "contains invalid JSON"}};
  const Machine machine;
  for (const auto& [text, message] : cases) {
    machine.home.write(SETTINGS, text);
    const auto result = machine.orvex({"--setup"});
    EXPECT_EQ(result.status_text, "exit status: 1");
    EXPECT_THAT(result.err, HasSubstr(message));
    EXPECT_EQ(machine.home.read(SETTINGS), text);
  }
}

// A limit on file size plays the full disk. POSIX counts `ulimit -f` in blocks of 512 bytes, so 8
// blocks are 4096 bytes: the settings of 8011 bytes do not fit and their update fails. With 1
// block the script already fails to be written.
TEST(Setup, AFullDiskLeavesTheOldFilesWhole) {
  const Machine machine;
  const std::string settings = R"({"long":")" + std::string(8000, 'x') + R"("})";
  machine.home.write(SETTINGS, settings);
  const auto setup_within = [&](const char* blocks) {
    // After `-c` and its script, the next arguments become `$0` and `$1`, here the program and the
    // block count.
    return machine.run({"sh", "-c", R"(ulimit -f "$1"; "$0" --setup)", ORVEX_PROGRAM, blocks}).err;
  };
  EXPECT_THAT(setup_within("8"), HasSubstr("✗ failed to update"));
  EXPECT_EQ(machine.home.read(SETTINGS), settings);
  const std::string script = machine.home.read(".claude/orvex-statusline.sh");
  EXPECT_THAT(setup_within("1"), HasSubstr("✗ failed to write"));
  EXPECT_EQ(machine.home.read(".claude/orvex-statusline.sh"), script);
}

}  // namespace
}  // namespace orvex::test
