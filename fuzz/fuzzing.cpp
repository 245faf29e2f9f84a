#include "fuzzing.h"

#include <fmt/core.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const auto next = [&](std::size_t i) {
      return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0U;
    };
    require(byte >= 0x20 && byte != 0x7F && !(byte == 0xC2 && next(1) < 0xA0),
            "no control is left");
    // U+200E and U+200F, U+202A to U+202E, U+2066 to U+2069
    const bool mark =
        byte == 0xE2 && ((next(1) == 0x80 && (next(2) == 0x8E || next(2) == 0x8F ||
                                              (next(2) >= 0xAA && next(2) <= 0xAE))) ||
                         (next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9));
    require(!mark, "no direction mark is left");
  }
}

bool is_capital_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

/// An AWS key id has exactly 16 capitals or digits after its prefix; past an invisible character
/// it may go on.
bool holds_aws_key_id(std::string_view text) {
  for (std::size_t at = text.find("AKIA"); at != std::string_view::npos;
       at = text.find("AKIA", at + 1)) {
    const std::string_view key = text.substr(at + 4, 17);
    if (key.size() >= 16 && std::ranges::all_of(key.substr(0, 16), is_capital_or_digit) &&
        (key.size() == 16 ||
         (static_cast<unsigned char>(key[16]) < 0x80 && !is_capital_or_digit(key[16])))) {
      return true;
    }
  }
  return false;
}

/// The password of an address: capitals or digits between "://u:" and '@'.
bool holds_address_password(std::string_view text) {
  for (std::size_t at = text.find("://u:"); at != std::string_view::npos;
       at = text.find("://u:", at + 1)) {
    const std::string_view rest = text.substr(at + 5);
    const std::size_t end = rest.find('@');
    if (end != std::string_view::npos && end > 0 &&
        std::ranges::all_of(rest.substr(0, end), is_capital_or_digit)) {
      return true;
    }
  }
  return false;
}

/// A prefix followed by 48 capitals or digits with a digit among them, which every kind of
/// credential, or a setting named as secret, would take as its value, the password of an address,
/// an AWS key id, or a private key.
bool holds_credential(std::string_view text) {
  for (const std::string_view prefix :
       {"sk-ant-", "sk-", "AIza", "sk_live_", "whsec_", "ghp_", "github_pat_", "glpat-", "hf_",
        "npm_", "xoxb-", "xapp-", "Bearer ", "bearer ", "PASSWORD=", "api_key: ", " --token "}) {
    for (std::size_t at = text.find(prefix); at != std::string_view::npos;
         at = text.find(prefix, at + 1)) {
      const std::string_view key = text.substr(at + prefix.size(), 48);
      if (key.size() == 48 && std::ranges::all_of(key, is_capital_or_digit) &&
          std::ranges::any_of(key, [](char c) { return c >= '0' && c <= '9'; })) {
        return true;
      }
    }
  }
  return holds_address_password(text) || holds_aws_key_id(text) ||
         contains(text, "-----BEGIN PRIVATE KEY-----");
}

void require_clean(std::string_view text) {
  require_sanitised(text);
  require(!holds_credential(text), "no credential is left");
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
