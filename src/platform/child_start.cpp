/*
 * Counts the child starts under way, so that the program's end can bar new ones and briefly wait
 * for the rest.
 */
#include "platform/child_start.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/child.h"

namespace orvex::platform {
namespace {

std::atomic<int> under_way = 0;
std::atomic<bool> closed = false;

}  // namespace

ChildStart::ChildStart() { ++under_way; }
ChildStart::~ChildStart() { --under_way; }

Result<> ChildStart::permitted() { return closed ? Error{"the program is ending"} : Result<>(); }

void ChildStart::close() {
  // Set before the count is read: a start counted first and permitted second cannot slip past
  // both.
  closed = true;
  // A start can hang too, on a dead mount.
  for (int waited_ms = 0; under_way > 0 && waited_ms < 1000; ++waited_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void end_program(int code) {
  ChildStart::close();
  std::_Exit(code);
}

}  // namespace orvex::platform
