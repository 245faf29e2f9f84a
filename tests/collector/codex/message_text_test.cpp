#include "collector/codex/message_text.h"

#include <gtest/gtest.h>

namespace orvex::test {
namespace {

TEST(CodexTexts, TheMostTellingArgumentIsTheSummary) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"cmd":"ls","file_path":"/src/main.c"})", "main.c"},
      {R"({"path":"src/","cmd":"ls"})", "src"},
      {R"({"command":["bash","-lc","ls -la"]})", "ls -la"},
      {R"({"cmd":[1],"command":["git",2,"status"]})", "git status"},
      {R"({"session_id":7,"chars":""})", ""},
      {R"({"c":true,"b":-1,"a":null})", "-1"},
      {R"({"cmd":"echo \u001b[2J\nsk-\u0000ant-api03-0123456789abcdefghijklmnopqrstuvwxyz done"})",
       "echo [2J [REDACTED] done"},
      {R"(["ls"])", ""},
      {"ls", ""},
  };
  for (const auto& [arguments, summary] : cases) {
    EXPECT_EQ(summarize_tool_arguments(arguments), summary) << arguments;
  }
}

TEST(CodexTexts, SecretsAreRedactedBeforeTheCut) {
  const std::string text = std::string(117, 'x') + "ghp_0123456789abcdefghijklmnopqrstuvwxyz";
  EXPECT_EQ(codex_first_prompt(text), std::string(117, 'x') + "[RE");
  EXPECT_EQ(summarize_tool_input(text), codex_first_prompt(text));
  EXPECT_EQ(codex_message_preview("```sh\ncode\n```\n\n hi \r\n"), "code hi");
  EXPECT_EQ(codex_message_preview(std::string(600, 'x')), std::string(500, 'x'));
}

TEST(CodexTexts, OnlyTheStartOfALineTellsOfARunningCommand) {
  const std::string running = "Process running with session ID ";
  EXPECT_EQ(exec_session_id_from_output("say " + running + "1\n  " + running + "42 more"), "42");
  EXPECT_EQ(exec_session_id_from_output(running + "\n" + running + "42"), std::nullopt);
  EXPECT_TRUE(output_reports_process_exit("out\n\tProcess exited with code 0"));
  EXPECT_FALSE(output_reports_process_exit("no Process exited\n"));
  EXPECT_EQ(write_stdin_session_id(R"({"session_id":"7"})"), "7");
  EXPECT_EQ(write_stdin_session_id(R"({"session_id":-7})"), std::nullopt);
}

}  // namespace
}  // namespace orvex::test
