#include "base/background.h"

#include <system_error>
#include <thread>

namespace orvex {

bool start_detached(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace orvex
