#pragma once

#include "app/jump/jump.h"

namespace orvex {

/// Applies to a process whose environment names a cmux workspace.
class CmuxBackend : public JumpBackend {
 public:
  std::string_view name() const override { return "cmux"; }
  JumpOutcome jump(Pid pid) const override;
};

}  // namespace orvex
