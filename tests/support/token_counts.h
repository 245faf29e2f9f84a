#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Token counts as a file may write them, and what every reader takes of each.
namespace orvex::test {

struct WrittenCount {
  std::string json;
  /// As the count of one request or reply.
  std::uint64_t once;
  /// As a session's running total.
  std::uint64_t total;
};

inline const std::vector<WrittenCount> WRITTEN_COUNTS = {
    {"4294967295", 4'294'967'295, 4'294'967'295},
    {"4294967296", 0, 4'294'967'296},
    {"281474976710656", 0, 281'474'976'710'656},
    {"281474976710657", 0, 0},
    {"18446744073709551615", 0, 0},
    {"99999999999999999999", 0, 0},
    {"-4", 0, 0},
    {"3.5", 0, 0},
    {"1e3", 0, 0},
    {"1e308", 0, 0},
    {R"("12")", 0, 0},
    {"true", 0, 0},
    {"null", 0, 0},
};

/// The context of one request, as the counts that a reader adds up to it.
struct WrittenContext {
  std::array<std::uint64_t, 3> parts;
  /// What counts of it: 0 for none.
  std::uint64_t context;
  /// What it fills of a window of a million tokens, in percent.
  double percent;
};

inline const std::vector<WrittenContext> WRITTEN_CONTEXTS = {
    {{200'000, 90'000, 10'000}, 300'000, 30.0},
    {{40'000'000, 30'000'000, 30'000'000}, 100'000'000, 10'000.0},
    {{40'000'000, 30'000'000, 30'000'001}, 100'000'001, 0.0},
    {{2'147'483'648, 2'147'483'647, 0}, 4'294'967'295, 0.0},
    {{2'147'483'648, 2'147'483'648, 0}, 0, 0.0},
    {{4'294'967'295, 0, 1}, 0, 0.0},
    {{4'294'967'295, 4'294'967'295, 4'294'967'295}, 0, 0.0},
};

}  // namespace orvex::test
