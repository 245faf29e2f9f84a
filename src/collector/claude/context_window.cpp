#include "collector/claude/context_window.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "base/text.h"

namespace orvex {
namespace {

constexpr std::uint64_t STANDARD_WINDOW = 200'000;
constexpr std::uint64_t LARGE_WINDOW = 1'000'000;
constexpr std::string_view LARGE_MARK = "[1m]";

/// Major and minor.
using Version = std::pair<unsigned, unsigned>;

/// From this version on, the models of every family have the large window without asking.
constexpr Version FIRST_LARGE_VERSION = {4, 7};

/// 4.5 for "claude-haiku-4-5-20251001", 3.7 for "claude-3-7-sonnet"; 0.0 for another maker's model.
Version claude_version(std::string_view model) {
  if (!contains(model, "claude-")) return {};
  std::string dashed(model);
  std::ranges::replace_if(
      dashed, [](char c) { return c == '.' || c == '@'; }, '-');
  std::vector<unsigned> numbers;
  for (const std::string_view part : split(dashed, '-')) {
    // A date is too large for the type, and so is passed over.
    if (const auto number = parse_integer<std::uint8_t>(part)) numbers.push_back(*number);
  }
  numbers.resize(2);
  return {numbers[0], numbers[1]};
}

/// Whether a setting such as "opus[1m]" asks for the large window, and for this model.
bool asks_for_large_window(std::string_view configured_model, std::string_view model) {
  const auto mark = configured_model.find(LARGE_MARK);
  if (mark == std::string_view::npos) return false;
  const std::string_view name = configured_model.substr(0, mark);
  // A gateway may answer under a name of its own, and a cloud provider under a part of its id.
  if (!contains(model, "claude-") || contains(name, model)) return true;
  // "opusplan" only plans with Opus, and works with Sonnet.
  return contains(model, name == "opusplan" ? "sonnet" : name);
}

}  // namespace

std::uint64_t claude_context_window(std::string_view model, const ClaudeSettings& settings,
                                    std::uint64_t peak_context_tokens) {
  const bool offered = claude_version(model) >= FIRST_LARGE_VERSION ||
                       contains(model, LARGE_MARK) || asks_for_large_window(settings.model, model);
  const bool disabled =
      settings.disable_large_window == "1" || settings.disable_large_window == "true";
  return (offered && !disabled) || peak_context_tokens > STANDARD_WINDOW ? LARGE_WINDOW
                                                                         : STANDARD_WINDOW;
}

}  // namespace orvex
