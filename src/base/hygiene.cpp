#include "base/hygiene.h"

#include <array>
#include <cstdint>

#include "base/text.h"
#include "base/utf8.h"

namespace orvex {
namespace {

constexpr std::array<std::string_view, 21> CREDENTIAL_PREFIXES = {
    "sk-ant-",     "sk-proj-", "sk-or-",                        // AI providers
    "sk_live_",    "sk_test_", "rk_live_", "rk_test_",          // Stripe
    "ghp_",        "gho_",     "ghs_",     "ghr_",     "ghu_",  // GitHub
    "github_pat_", "glpat-",                                    // GitHub, GitLab
    "xoxb-",       "xoxp-",    "xoxa-",    "xoxs-",             // Slack
    "AKIA",        "ASIA",                                      // AWS
    "Bearer "};

/// Bit n of entry [i][byte] is set when prefix n has that byte at position i. Two lookups thus
/// rule out nearly every position of an ordinary text.
constexpr auto PREFIXES_WITH_BYTE = [] {
  std::array<std::array<std::uint32_t, 256>, 2> table{};
  for (std::size_t n = 0; n < CREDENTIAL_PREFIXES.size(); ++n) {
    for (std::size_t i = 0; i < table.size(); ++i) table[i][CREDENTIAL_PREFIXES[n][i]] |= 1U << n;
  }
  return table;
}();

/// The size of the credential that the text starts with, or 0. The text has two bytes or more.
std::size_t credential_size(std::string_view text) {
  if ((PREFIXES_WITH_BYTE[0][static_cast<unsigned char>(text[0])] &
       PREFIXES_WITH_BYTE[1][static_cast<unsigned char>(text[1])]) == 0) {
    return 0;
  }
  for (const std::string_view prefix : CREDENTIAL_PREFIXES) {
    if (text.starts_with(prefix)) {
      return prefix.size() + up_to_white_space(text.substr(prefix.size())).size();
    }
  }
  return 0;
}

std::size_t printable_ascii_run(std::string_view text) {
  std::size_t size = 0;
  while (size < text.size() && text[size] >= ' ' && text[size] <= '~') ++size;
  return size;
}

}  // namespace

bool disturbs_terminal(char32_t code) {
  return is_control(code) || code == 0x200E || code == 0x200F ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string sanitize_display_text(std::string_view text) {
  std::string safe;
  while (true) {
    const std::size_t run = printable_ascii_run(text);
    safe.append(text.substr(0, run));
    if (run == text.size()) return safe;
    const DecodedChar next = decode_char(text.substr(run));
    if (!disturbs_terminal(next.code)) append_char(safe, next.code);
    text.remove_prefix(run + next.size);
  }
}

std::string redact_secrets(std::string_view text) {
  std::string redacted;
  std::size_t at = 0;
  while (at + 1 < text.size()) {
    if (const std::size_t size = credential_size(text.substr(at))) {
      redacted.append(text.substr(0, at)).append("[REDACTED]");
      text.remove_prefix(at + size);
      at = 0;
    } else {
      ++at;
    }
  }
  redacted.append(text);
  return redacted;
}

std::string clean_text(std::string_view text) {
  return redact_secrets(sanitize_display_text(text));
}

std::string clean_name(std::string_view text) {
  return std::string(take_bytes(sanitize_display_text(text), 256));
}

std::string take_clean_chars(std::string_view text, std::size_t count) {
  return std::string(take_chars(sanitize_display_text(text), count));
}

}  // namespace orvex
