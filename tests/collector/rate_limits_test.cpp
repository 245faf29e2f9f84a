#include "collector/rate_limits.h"

#include <gmock/gmock.h>

#include "platform/files.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace orvex::test {
namespace {

std::optional<RateLimitInfo> read_text(std::string_view text) {
  const TempFolder folder;
  return read_rate_limit_file(folder.write("limits.json", text), "fallback");
}

TEST(RateLimitFile, MissingFieldsTakeTheirDefaults) {
  EXPECT_EQ(read_text(R"({"source":"","five_hour":{},"seven_day":null,"more":{"a":[1]}})"),
            (RateLimitInfo{"fallback", 0.0, 0, 300}));
  EXPECT_EQ(read_text(R"({"source":"claude","seven_day":{"used_percentage":101.5,"resets_at":9},)"
                      R"("updated_at":7})"),
            (RateLimitInfo{"claude", {}, {}, {}, 101.5, 9, 10'080, 7}));
  EXPECT_EQ(read_text(R"(["x",[12,3,60]])"), (RateLimitInfo{"x", 12.0, 3, 60}));
}

TEST(RateLimitFile, AnyFaultSpoilsTheWholeFile) {
  for (const char* text : {
           R"({"source":"claude","updated_at":1})",
           R"({"five_hour":{"used_percentage":1)",
           R"({"five_hour":{},"seven_day":{"resets_at":1.5}})",
           R"({"five_hour":{"used_percentage":"1"}})",
           R"({"five_hour":{"used_percentage":null}})",
           R"({"five_hour":{"window_minutes":-1}})",
           R"({"five_hour":{},"five_hour":{}})",
           R"({"five_hour":{},"seven_day":3})",
           R"({"five_hour":{},"source":null})",
           R"({"five_hour":{},"updated_at":"now"})",
       }) {
    EXPECT_EQ(read_text(text), std::nullopt) << text;
  }
}

TEST(ClaudeRateLimits, EachFolderIsReadOnceInOrder) {
  const TempFolder home;
  for (const std::string name : {".claude", "named", "further"}) {
    home.write(name + "/orvex-rate-limits.json", R"({"five_hour":{},"source":")" + name + "\"}");
  }
  const ScopedEnv named("CLAUDE_CONFIG_DIR", home.path("named") + "/");

  std::vector<std::string> sources;
  for (const RateLimitInfo& record :
       read_claude_rate_limits(home.path(), {home.path("further"), home.path("missing"),
                                             home.path("named"), home.path(".claude")})) {
    sources.push_back(record.source);
  }
  EXPECT_THAT(sources, testing::ElementsAre(".claude", "named", "further"));
}

TEST(CodexRateLimitCache, IsWrittenCompactlyAndOnlyWhenItChanges) {
  const TempFolder home;
  const Path path = codex_rate_limit_cache_path(home.user_folders()).value_or("");
  const std::string name = ".cache/orvex/codex-rate-limits.json";

  write_codex_rate_limit_cache(path, {"other", 42.0, {}, {}, {}, 5, 6});
  EXPECT_EQ(home.read(name), R"({"source":"codex","five_hour":{"used_percentage":42,)"
                             R"("resets_at":0},"seven_day":null,"updated_at":null})");

  const RateLimitInfo record{"codex", 0.0000001, 1, 2, 7.5, 3, 4, 5};
  write_codex_rate_limit_cache(path, record);
  EXPECT_THAT(home.read(name), testing::HasSubstr(":0.0000001,"));
  EXPECT_EQ(read_rate_limit_file(path, ""), record);

  home.set_mtime(name, 1'000'000'000'000);
  const auto before = platform::file_info(path);
  write_codex_rate_limit_cache(path, record);
  EXPECT_EQ(platform::file_info(path), before);
}

}  // namespace
}  // namespace orvex::test
