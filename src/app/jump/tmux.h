#pragma once

#include <optional>

#include "app/jump/jump.h"
#include "collector/process.h"

namespace orvex {

/// Applies only while this program itself runs inside tmux.
class TmuxBackend : public JumpBackend {
 public:
  std::string_view name() const override { return "tmux"; }
  JumpOutcome jump(Pid pid) const override;
};

/// Of lines "PID session:window.pane", the first target whose process is `pid` or an ancestor.
std::optional<std::string> find_tmux_pane(std::string_view panes, Pid pid,
                                          const ProcessMap& processes);

}  // namespace orvex
