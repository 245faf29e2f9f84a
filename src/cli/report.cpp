/*
 * Maps success to 0 silently, and failure to 1 after writing its text to standard error.
 */
#include "cli/report.h"

#include <fmt/core.h>

#include "platform/environment.h"

namespace orvex {

int exit_code(const Result<>& outcome) {
  if (outcome) return 0;
  platform::write_stderr(fmt::format("Error: {}\n", outcome.error().text));
  return 1;
}

}  // namespace orvex
