#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"

// Asking the `claude` command for a session's title.
namespace orvex {

struct SummaryJob {
  std::string session_id;
  std::string first_prompt;
  std::string first_reply;
  /// Where `claude` runs: in a project's folder it would pick up that project's settings.
  Path working_folder;
  std::chrono::milliseconds timeout = std::chrono::seconds(10);
};

struct SummaryResult {
  std::string session_id;
  std::string fallback;
  /// Absent when no answer came in time.
  std::optional<std::string> summary;
};

/// The start of the first prompt, or without one of the first reply.
std::string fallback_title(std::string_view first_prompt, std::string_view first_reply);

/// The title that an answer gives, unless it is too long or says nothing about the session.
std::optional<std::string> accept_title(std::string_view answer);

/// Blocks until `claude` has answered. Any failure but a time-out gives the fallback title.
std::optional<std::string> generate_summary(const SummaryJob& job);

}  // namespace orvex
