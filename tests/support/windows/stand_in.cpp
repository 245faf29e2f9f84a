#include "support/windows/stand_in.h"

#include "platform/files.h"

namespace orvex::test {

Path copy_stand_in(const TempFolder& folder, std::string_view name) {
  return folder.write(name, *platform::read_file(ORVEX_STAND_IN));
}

std::optional<platform::ProcessRecord> find_process(Pid pid) {
  for (const platform::ProcessRecord& record : platform::ProcessReader().read()) {
    if (record.pid == pid) return record;
  }
  return std::nullopt;
}

}  // namespace orvex::test
