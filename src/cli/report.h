#pragma once

#include "base/result.h"

namespace orvex {

/// The exit code for an outcome, a failure having been printed as "Error: …".
int exit_code(const Result<>& outcome);

}  // namespace orvex
