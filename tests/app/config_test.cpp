#include "app/config.h"

#include <gmock/gmock.h>

#include "platform/path.h"
#include "support/temp_folder.h"

namespace orvex {
namespace {

using testing::ElementsAre;

constexpr const char* FILE_NAME = ".config/orvex/config.toml";

TEST(Config, ReadsItsSubsetOfToml) {
  const Config config = Config::parse(
      "theme = nord\r\n"
      "[section]\n"
      "  theme = \"dracula\" # the later one wins\n"
      "# language = zh\n"
      "Language = zh\n"
      "show_mcp = 'FALSE'\n"
      "show_ports = false\n"
      "show_ports = no\n"
      "hidden_agents = [\"Codex\", 'opencode', \"\",]\n"
      "claude_config_dirs = [\"~/work\", \"~\", \"~ann\"]",
      "/home/u");
  EXPECT_EQ(config.theme, "dracula");
  EXPECT_EQ(config.language, "");
  EXPECT_FALSE(config.panels.show_mcp);
  EXPECT_TRUE(config.panels.show_ports);
  EXPECT_THAT(config.hidden_agents, ElementsAre("Codex", "opencode"));
  EXPECT_THAT(config.claude_config_dirs,
              ElementsAre(platform::join_path("/home/u", "work"), "/home/u", "~ann"));
  EXPECT_THAT(Config::parse("hidden_agents = [\n\"codex\"\n]", {}).hidden_agents, ElementsAre());
}

TEST(Config, WritingKeepsTheUsersOtherLines) {
  const test::TempFolder home;
  home.write(FILE_NAME, "# theme = mine\r\n theme=a # old\n\n  language = zh \ntheme = b");
  ASSERT_TRUE(config_set_keys(home.user_folders(), {{"theme", "\"nord\""}, {"show_mcp", "false"}}));
  EXPECT_EQ(home.read(FILE_NAME),
            "# theme = mine\ntheme = \"nord\"\n\n  language = zh \ntheme = \"nord\"\n"
            "show_mcp = false\n");
}

TEST(Config, AFileThatCannotBeReadIsNeitherUsedNorOverwritten) {
  const test::TempFolder home;
  const std::string text = "theme = nord\n# \xff\n";
  home.write(FILE_NAME, text);
  EXPECT_EQ(Config::load(home.user_folders()).theme, "tarvik");
  EXPECT_EQ(config_save_panels(home.user_folders(), {}).error().text,
            "stream did not contain valid UTF-8");
  EXPECT_EQ(home.read(FILE_NAME), text);
}

}  // namespace
}  // namespace orvex
