#pragma once

#include <string_view>

namespace orvex {

struct UpdateAddresses {
  std::string_view installer;
  std::string_view digest;
};

/// Downloads the release installer and runs it if its SHA-256 digest is the published one.
/// Gives the exit code.
int run_update(const UpdateAddresses& addresses);

}  // namespace orvex
