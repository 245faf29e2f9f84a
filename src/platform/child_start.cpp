#include "platform/child_start.h"

#include <cstdlib>

#include "platform/child.h"

namespace orvex::platform {
namespace {

std::shared_timed_mutex starting;

}  // namespace

std::shared_lock<std::shared_timed_mutex> hold_off_program_end() {
  return std::shared_lock(starting);
}

void end_program(int code) {
  // A start can hang too, on a dead mount.
  (void)starting.try_lock_until(std::chrono::system_clock::now() + std::chrono::seconds(1));
  std::_Exit(code);
}

}  // namespace orvex::platform
