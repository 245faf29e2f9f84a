#pragma once

#include <optional>
#include <string>
#include <vector>

#include "collector/process.h"
#include "model/rate_limit.h"
#include "model/session.h"

namespace orvex {

/// The reader of one agent's files. It never fails: what cannot be read is left out.
class Collector {
 public:
  virtual ~Collector() = default;

  /// The agent's sessions, in any order; Done ones are dropped by the caller.
  virtual std::vector<AgentSession> collect(const ProcessSnapshot& snapshot) = 0;
  /// The agent's own quota record.
  virtual std::optional<RateLimitInfo> rate_limit() const { return std::nullopt; }
  /// The folders in which the agent's rate-limit files may lie.
  virtual std::vector<Path> config_dirs() const { return {}; }
  /// A line for the user about a lasting obstacle. Each mode prints it once, when it safely can.
  virtual std::optional<std::string> warning() const { return std::nullopt; }
};

}  // namespace orvex
