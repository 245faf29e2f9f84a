#include "fuzzing.h"

#include <fmt/core.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "base/text.h"
#include "base/utf8.h"

namespace orvex::fuzz {

void require(bool condition, std::string_view claim) {
  if (condition) return;
  fmt::print(stderr, "not true: {}\n", claim);
  std::abort();
}

// These look at bytes themselves, so that they do not share a fault with the code under test.
void require_sanitised(std::string_view text) {
  require(is_valid_utf8(text), "the text is UTF-8");
  unsigned before = 0;
  for (const unsigned char byte : text) {
    require(byte >= 0x20 && byte != 0x7F && !(before == 0xC2 && byte < 0xA0), "no control is left");
    before = byte;
  }
  require(!contains(text, "\xE2\x80\xAE"), "no direction override is left");
}

void require_clean(std::string_view text) {
  require_sanitised(text);
  for (const char* prefix : {"sk-ant-", "sk_live_", "ghp_", "github_pat_", "xoxb-", "AKIA"}) {
    require(!contains(text, prefix), "no credential is left");
  }
}

void require_clean(const std::vector<ChatMessage>& messages, const std::vector<ToolCall>& calls) {
  for (const ChatMessage& message : messages) require_clean(message.text);
  for (const ToolCall& call : calls) {
    require_sanitised(call.name);
    require_clean(call.arg);
  }
}

Path scratch_file(std::string_view content) {
  static const int file = ::memfd_create("input", 0);
  const auto size = static_cast<ssize_t>(content.size());
  require(::pwrite(file, content.data(), content.size(), 0) == size && ::ftruncate(file, size) == 0,
          "the scratch file is written");
  return fmt::format("/proc/self/fd/{}", file);
}

}  // namespace orvex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
  orvex::fuzz::test_one({data, size});
  return 0;
}
