#include <gmock/gmock.h>

#include "base/version.h"
#include "support/linux/machine.h"

namespace orvex::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(Modes, VersionWinsOverEverythingElse) {
  EXPECT_EQ(Machine().orvex({"--json", "--theme", "-V"}).out,
            "orvex " + std::string(VERSION) + "\n");
}

TEST(Modes, ABadThemeIsRefusedWithTheChoices) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--json", "--theme"}, "--theme requires a theme name\navailable: tarvik, dracula, "},
      {{"--theme", "--demo"}, "--theme requires a theme name, got '--demo'\navailable: tarvik, "},
      {{"--theme", "Nord"}, "unknown theme 'Nord'. available: tarvik, "},
  };
  for (const auto& [arguments, message] : cases) {
    const auto result = Machine().orvex(arguments);
    EXPECT_EQ(result.status_text, "exit status: 1");
    EXPECT_THAT(result.err, StartsWith(message));
    EXPECT_EQ(result.out, "");
  }
}

TEST(Modes, OutputThatCannotBeWrittenIsAFailure) {
  for (const char* mode : {"--json", "--once"}) {
    const auto result = Machine().run({"sh", "-c", R"("$0" "$1" >/dev/full)", ORVEX_PROGRAM, mode});
    EXPECT_EQ(result.status_text, "exit status: 1");
    EXPECT_THAT(result.err, HasSubstr("No space left on device"));
  }
}

}  // namespace
}  // namespace orvex::test
