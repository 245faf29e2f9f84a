#pragma once

#include <optional>

#include "platform/processes.h"
#include "support/temp_folder.h"

namespace orvex::test {

/// Puts the stand-in program (tests/stand_in/windows.cpp) into the folder under this name.
Path copy_stand_in(const TempFolder& folder, std::string_view name);

std::optional<platform::ProcessRecord> find_process(Pid pid);

}  // namespace orvex::test
