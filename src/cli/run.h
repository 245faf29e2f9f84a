#pragma once

#include <string>
#include <vector>

namespace orvex {

/// Runs the mode that the arguments ask for and gives the exit code.
int run(const std::vector<std::string>& arguments);

}  // namespace orvex
