#include "base/hygiene.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "base/text.h"
#include "base/utf8.h"

namespace orvex {
namespace {

constexpr std::string_view REDACTED = "[REDACTED]";

/// What the body of a credential, after its prefix, is made of.
enum class Chars : std::uint8_t {
  Upper,  // capital letters and digits
  Alnum,  // letters and digits
  Word,   // letters, digits, '-' and '_'
  Wide,   // a word, and '.', '~', '+', '/' and '=', as in base64 and in a URL's path
};

enum class Kind : std::uint8_t {
  Key,        // the prefix as it stands, anywhere
  WordStart,  // the prefix where a word of base64 starts, since it occurs inside any
  Scheme,     // an authorization scheme: its word in any letter case, blanks, then a token
  Block,      // a private key block, from its first line to its last
  Setting,    // how the name of a setting ends, in any letter case: the value after it
  Address,    // the "://" of an address: the password between "user:" and '@'
};

constexpr std::uint8_t ANY_SIZE = 255;

/// A prefix is only a credential when at least `min_size` and at most `max_size` body characters
/// follow it, so that words and paths which start alike stay. A setting and an address have a
/// value of any shape, which their name tells.
struct Credential {
  std::string_view prefix;
  Chars chars;
  std::uint8_t min_size;
  std::uint8_t max_size = ANY_SIZE;
  Kind kind = Kind::Key;
};

constexpr std::array CREDENTIALS = {
    // AI providers
    Credential{"sk-ant-", Chars::Word, 40},
    Credential{"sk-proj-", Chars::Word, 40},
    Credential{"sk-svcacct-", Chars::Word, 40},
    Credential{"sk-admin-", Chars::Word, 40},
    Credential{"sk-or-", Chars::Word, 40},
    Credential{"sk-None-", Chars::Word, 40},
    Credential{"sk-", Chars::Alnum, 48},
    Credential{"AIza", Chars::Word, 35},
    Credential{"gsk_", Chars::Alnum, 40},
    Credential{"xai-", Chars::Alnum, 40},
    Credential{"pplx-", Chars::Alnum, 40},
    Credential{"r8_", Chars::Alnum, 30},
    Credential{"hf_", Chars::Alnum, 30},
    // Payment processors
    Credential{"sk_live_", Chars::Alnum, 20},
    Credential{"sk_test_", Chars::Alnum, 20},
    Credential{"rk_live_", Chars::Alnum, 20},
    Credential{"rk_test_", Chars::Alnum, 20},
    Credential{"whsec_", Chars::Wide, 24},
    Credential{"sq0atp-", Chars::Word, 22},
    Credential{"sq0csp-", Chars::Word, 40},
    Credential{"EAAA", Chars::Word, 60, ANY_SIZE, Kind::WordStart},
    // Code and package hosts
    Credential{"ghp_", Chars::Alnum, 30},
    Credential{"gho_", Chars::Alnum, 30},
    Credential{"ghu_", Chars::Alnum, 30},
    Credential{"ghs_", Chars::Alnum, 30},
    Credential{"ghr_", Chars::Alnum, 30},
    Credential{"github_pat_", Chars::Word, 40},
    Credential{"glpat-", Chars::Word, 20},
    Credential{"gloas-", Chars::Word, 20},
    Credential{"gldt-", Chars::Word, 20},
    Credential{"glrt-", Chars::Word, 20},
    Credential{"glcbt-", Chars::Word, 20},
    Credential{"glptt-", Chars::Word, 20},
    Credential{"glft-", Chars::Word, 20},
    Credential{"glimt-", Chars::Word, 20},
    Credential{"glagent-", Chars::Word, 20},
    Credential{"glsoat-", Chars::Word, 20},
    Credential{"glffct-", Chars::Word, 20},
    Credential{"GR1348941", Chars::Word, 20},
    Credential{"ATBB", Chars::Alnum, 28},
    Credential{"npm_", Chars::Alnum, 36},
    Credential{"pypi-", Chars::Word, 50},
    Credential{"dckr_pat_", Chars::Word, 24},
    // Chat services
    Credential{"xoxb-", Chars::Word, 20},
    Credential{"xoxp-", Chars::Word, 20},
    Credential{"xoxa-", Chars::Word, 20},
    Credential{"xoxr-", Chars::Word, 20},
    Credential{"xoxs-", Chars::Word, 20},
    Credential{"xoxe-", Chars::Word, 20},
    Credential{"xoxe.xox", Chars::Word, 20},
    Credential{"xapp-", Chars::Word, 20},
    Credential{"hooks.slack.com/services/", Chars::Wide, 20},
    Credential{"discord.com/api/webhooks/", Chars::Wide, 20},
    // Cloud providers
    Credential{"AKIA", Chars::Upper, 16, 16},
    Credential{"ASIA", Chars::Upper, 16, 16},
    Credential{"ya29.", Chars::Word, 30},
    Credential{"GOCSPX-", Chars::Word, 24},
    Credential{"dop_v1_", Chars::Alnum, 64},
    Credential{"doo_v1_", Chars::Alnum, 64},
    Credential{"dor_v1_", Chars::Alnum, 64},
    // Anywhere: the token of an Authorization header, and a private key
    Credential{"Bearer", Chars::Wide, 16, ANY_SIZE, Kind::Scheme},
    Credential{"-----BEGIN ", Chars::Upper, 0, ANY_SIZE, Kind::Block},
    Credential{"---- BEGIN ", Chars::Upper, 0, ANY_SIZE, Kind::Block},
    // Anywhere: what a name says is secret, and the password of an address
    Credential{"password", Chars::Wide, 0, ANY_SIZE, Kind::Setting},
    Credential{"passwd", Chars::Wide, 0, ANY_SIZE, Kind::Setting},
    Credential{"secret", Chars::Wide, 0, ANY_SIZE, Kind::Setting},
    Credential{"token", Chars::Wide, 0, ANY_SIZE, Kind::Setting},
    Credential{"key", Chars::Wide, 0, ANY_SIZE, Kind::Setting},
    Credential{"://", Chars::Wide, 0, ANY_SIZE, Kind::Address},
};

/// The bytes that a credential takes at a position of the text, of which the first `kept`, a
/// name, stay.
struct Match {
  std::size_t kept = 0;
  std::size_t size = 0;
};

constexpr bool in_any_case(Kind kind) { return kind == Kind::Scheme || kind == Kind::Setting; }

/// One bit per credential.
using Mask = std::array<std::uint64_t, (CREDENTIALS.size() + 63) / 64>;

constexpr unsigned char other_case(unsigned char byte) {
  const bool letter = (byte | 0x20U) >= 'a' && (byte | 0x20U) <= 'z';
  return letter ? byte ^ 0x20U : byte;
}

/// Bit n of entry [i][byte] is set when credential n may have that byte at position i. Two
/// lookups thus rule out nearly every position of an ordinary text.
constexpr auto CREDENTIALS_WITH_BYTE = [] {
  std::array<std::array<Mask, 256>, 2> table{};
  for (std::size_t n = 0; n < CREDENTIALS.size(); ++n) {
    const std::uint64_t bit = std::uint64_t{1} << (n % 64);
    for (std::size_t i = 0; i < table.size(); ++i) {
      const auto byte = static_cast<unsigned char>(CREDENTIALS[n].prefix[i]);
      table[i][byte][n / 64] |= bit;
      if (in_any_case(CREDENTIALS[n].kind)) table[i][other_case(byte)][n / 64] |= bit;
    }
  }
  return table;
}();

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

bool is_body_char(char byte, Chars chars) {
  const bool upper = byte >= 'A' && byte <= 'Z';
  const bool digit = is_digit(byte);
  const bool lower = byte >= 'a' && byte <= 'z';
  switch (chars) {
    case Chars::Upper: return upper || digit;
    case Chars::Alnum: return upper || digit || lower;
    case Chars::Word: return upper || digit || lower || byte == '-' || byte == '_';
    case Chars::Wide:
      return upper || digit || lower ||
             std::string_view("-_.~+/=").find(byte) != std::string_view::npos;
  }
  return false;
}

/// A character that shows nothing and that the sanitiser keeps. A screen shows a key split by
/// one as whole, so inside a key it neither ends nor counts.
bool is_invisible(char32_t code) {
  return code == 0xAD || (code >= 0x200B && code <= 0x200D) || code == 0x2060 || code == 0xFEFF;
}

/// How many body characters the text starts with, counting to `most` at most.
std::size_t body_size(std::string_view text, Chars chars, std::size_t most) {
  std::size_t size = 0;
  for (std::size_t at = 0; at < text.size() && size < most;) {
    const DecodedChar next = decode_char(text.substr(at));
    if (is_body_char(text[at], chars)) {
      ++size;
    } else if (!is_invisible(next.code)) {
      break;
    }
    at += next.size;
  }
  return size;
}

bool has_shape(std::string_view body, const Credential& credential) {
  const bool bounded = credential.max_size != ANY_SIZE;
  const std::size_t most = bounded ? credential.max_size + 1U : credential.min_size;
  const std::size_t size = body_size(body, credential.chars, most);
  return size >= credential.min_size && (!bounded || size <= credential.max_size);
}

/// The blanks between a scheme and its token: white space, and what the sanitiser removes or a
/// screen does not show.
std::size_t gap_size(std::string_view text) {
  std::size_t size = 0;
  while (size < text.size()) {
    const DecodedChar next = decode_char(text.substr(size));
    if (!is_white_space(next.code) && !disturbs_terminal(next.code) && !is_invisible(next.code)) {
      break;
    }
    size += next.size;
  }
  return size;
}

/// A token starts with a letter or a digit, as no path does, and holds a digit, as no word does.
bool is_token(std::string_view token) {
  return !token.empty() && is_body_char(token[0], Chars::Alnum) &&
         std::ranges::any_of(token, is_digit);
}

/// A key that starts a word of base64 has none of its characters before it.
bool continues_base64(char before) {
  return is_body_char(before, Chars::Alnum) || before == '+' || before == '/';
}

/// From "-----BEGIN ... PRIVATE KEY-----" or "---- BEGIN ... PRIVATE KEY ----" to the end of the
/// closing line, or of a cut text.
std::size_t key_block_size(std::string_view text, std::string_view prefix) {
  const std::string_view dashes = prefix.substr(0, prefix.find_first_not_of('-'));
  const std::size_t label_end = std::min(
      text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ", prefix.size()), text.size());
  const std::string_view label = trim_bytes(text.substr(0, label_end), " ");
  if (!label.ends_with("PRIVATE KEY") && !label.ends_with("PRIVATE KEY BLOCK")) return 0;
  if (!text.substr(label_end).starts_with(dashes)) return 0;
  const std::string closing = std::string(prefix.substr(0, prefix.find('B'))) + "END ";
  const std::size_t end = text.find(closing, label_end);
  const std::size_t close =
      end == std::string_view::npos ? end : text.find(dashes, end + closing.size());
  return close == std::string_view::npos ? text.size() : close + dashes.size();
}

/// Past the opening at `open`, up to and with the first `close` that no backslash escapes, or to
/// the end of a cut text.
std::size_t enclosed_size(std::string_view text, std::size_t open, char close) {
  for (std::size_t at = open + 1; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == close) {
      return at + 1;
    }
  }
  return text.size();
}

bool is_quote(char byte) { return byte == '"' || byte == '\''; }

/// A quoted value, with its quotes, a command's output to its ')', else a word. 0 for "" and ''.
/// A quote that a backslash escapes, as in JSON inside a string, ends at the next one alike.
std::size_t value_size(std::string_view text) {
  if (!text.empty() && is_quote(text[0])) {
    const std::size_t size = enclosed_size(text, 0, text[0]);
    return size == 2 && text[1] == text[0] ? 0 : size;
  }
  if (text.size() > 1 && text[0] == '\\' && is_quote(text[1])) {
    const std::size_t close = text.find(text.substr(0, 2), 2);
    return close == std::string_view::npos ? text.size() : close + 2;
  }
  if (text.starts_with("$(")) return enclosed_size(text, 1, ')');
  // Hidden already: what follows it was no part of the value.
  if (text.starts_with(REDACTED)) return 0;
  return up_to_white_space(text).size();
}

/// A flag's name starts with a dash, as "--db-" before "password" does.
bool is_flag(std::string_view before) {
  const auto start = std::find_if_not(before.rbegin(), before.rend(),
                                      [](char c) { return is_body_char(c, Chars::Word); });
  return start != before.rbegin() && *std::prev(start) == '-';
}

Match credential_match(std::string_view text, std::string_view before,
                       const Credential& credential);

/// Whether the text starts a token after its scheme or a private key, which runs past the next
/// white space that would end a setting's value.
bool starts_longer_credential(std::string_view text, std::string_view before) {
  return std::ranges::any_of(CREDENTIALS, [&](const Credential& credential) {
    return (credential.kind == Kind::Scheme || credential.kind == Kind::Block) &&
           credential_match(text, before, credential).size != 0;
  });
}

/// The value of the setting whose name ends in the `size` bytes that start the text: after '=',
/// ':', ":=" or "=>", with blanks around them, or for a flag after blanks alone, unless another
/// flag follows. A closing quote or an escaped one may end the name. "==" compares and "::" names
/// a scope, so neither assigns.
Match setting_value(std::string_view text, std::string_view before, std::size_t size) {
  const std::string_view name_end = text.substr(size);
  if (name_end.starts_with("\\") && name_end.size() > 1 && is_quote(name_end[1])) {
    size += 2;
  } else if (!name_end.empty() && is_quote(name_end[0])) {
    size += 1;
  }
  const std::size_t blanks = gap_size(text.substr(size));
  const std::string_view joint = text.substr(size + blanks);
  std::size_t joint_size = 0;
  if (joint.starts_with("==") || joint.starts_with("::")) return {};
  if (joint.starts_with(":=") || joint.starts_with("=>")) {
    joint_size = 2;
  } else if (joint.starts_with('=') || joint.starts_with(':')) {
    joint_size = 1;
  } else if (blanks == 0 || joint.starts_with('-') || !is_flag(before)) {
    return {};
  }
  size += blanks + joint_size;
  const std::size_t gap = gap_size(text.substr(size));
  size += gap;
  // "--password= --verbose": the flag was left empty.
  if (gap != 0 && text.substr(size).starts_with('-') && is_flag(before)) return {};
  // Left to that credential, which then goes whole.
  if (starts_longer_credential(text.substr(size), text.substr(0, size))) return {};
  const std::size_t value = value_size(text.substr(size));
  return value == 0 ? Match{} : Match{size, size + value};
}

/// In "scheme://user:password@host/path", the password, which may hold '@', ':', '?' and '#' as
/// users write it: from the first ':' to the last '@' before the path.
Match address_password(std::string_view text, std::size_t size) {
  // The path first: a text of many addresses is then read once.
  const std::string_view rest = text.substr(size);
  const std::string_view authority = up_to_white_space(rest.substr(0, rest.find('/')));
  const std::size_t at = authority.rfind('@');
  const std::size_t colon = authority.find(':');
  if (at == std::string_view::npos || colon == std::string_view::npos || colon + 1 >= at) {
    return {};
  }
  return {size + colon + 1, size + at};
}

bool starts_with_prefix(std::string_view text, const Credential& credential) {
  const std::string_view start = text.substr(0, credential.prefix.size());
  return in_any_case(credential.kind) ? equals_ignore_ascii_case(start, credential.prefix)
                                      : start == credential.prefix;
}

/// The bytes that the first `count` body characters take, with the invisible ones among them.
std::size_t body_bytes(std::string_view text, Chars chars, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t size = 0; at < text.size() && size < count;) {
    if (is_body_char(text[at], chars)) ++size;
    at += decode_char(text.substr(at)).size;
  }
  return at;
}

bool begins_credential(std::string_view text) {
  return std::ranges::any_of(CREDENTIALS, [&](const Credential& credential) {
    return credential.kind != Kind::Setting && credential.kind != Kind::Address &&
           starts_with_prefix(text, credential);
  });
}

/// A key of its full size that runs on into another credential ends where that one begins, as
/// two keys written together do; or 0.
std::size_t glued_key_size(std::string_view text, std::string_view body,
                           const Credential& credential) {
  if (credential.max_size == ANY_SIZE ||
      body_size(body, credential.chars, credential.max_size) < credential.max_size) {
    return 0;
  }
  const std::size_t bytes = body_bytes(body, credential.chars, credential.max_size);
  return begins_credential(body.substr(bytes)) ? text.size() - body.size() + bytes : 0;
}

/// The size of a key, a token after its scheme included, up to the next white space, or 0.
std::size_t key_size(std::string_view text, const Credential& credential) {
  std::string_view body = text.substr(credential.prefix.size());
  if (credential.kind == Kind::Scheme) {
    const std::size_t gap = gap_size(body);
    body.remove_prefix(gap);
    if (gap == 0 || !is_token(up_to_white_space(body))) return 0;
  }
  if (!has_shape(body, credential)) return glued_key_size(text, body, credential);
  return text.size() - body.size() + up_to_white_space(body).size();
}

/// What this credential takes at the start of the text, up to the next white space, or nothing.
/// `before` is the text that precedes it.
Match credential_match(std::string_view text, std::string_view before,
                       const Credential& credential) {
  if (!starts_with_prefix(text, credential)) return {};
  switch (credential.kind) {
    case Kind::Block: return {0, key_block_size(text, credential.prefix)};
    case Kind::Setting: return setting_value(text, before, credential.prefix.size());
    case Kind::Address: return address_password(text, credential.prefix.size());
    case Kind::WordStart:
      if (!before.empty() && continues_base64(before.back())) return {};
      break;
    case Kind::Key:
    case Kind::Scheme: break;
  }
  return {0, key_size(text, credential)};
}

/// What the credential at this position of the text takes, or nothing.
Match credential_match(std::string_view text, std::size_t at) {
  const Mask& first = CREDENTIALS_WITH_BYTE[0][static_cast<unsigned char>(text[at])];
  const Mask& second = CREDENTIALS_WITH_BYTE[1][static_cast<unsigned char>(text[at + 1])];
  Mask candidates{};
  std::uint64_t any = 0;
  for (std::size_t word = 0; word < candidates.size(); ++word) {
    candidates[word] = first[word] & second[word];
    any |= candidates[word];
  }
  if (any == 0) return {};
  for (std::size_t word = 0; word < candidates.size(); ++word) {
    for (; candidates[word] != 0; candidates[word] &= candidates[word] - 1) {
      const Credential& credential = CREDENTIALS[word * 64 + std::countr_zero(candidates[word])];
      const Match match = credential_match(text.substr(at), text.substr(0, at), credential);
      if (match.size != 0) return match;
    }
  }
  return {};
}

std::size_t printable_ascii_run(std::string_view text) {
  std::size_t size = 0;
  while (size < text.size() && text[size] >= ' ' && text[size] <= '~') ++size;
  return size;
}

/// One pass over the text: each credential found in it, replaced.
std::string redact_once(std::string_view text) {
  std::string redacted;
  std::size_t kept = 0;
  for (std::size_t at = 0; at + 1 < text.size();) {
    if (const Match match = credential_match(text, at); match.size != 0) {
      // What stays may hold a key of its own, as the user of an address may.
      redacted.append(text.substr(kept, at - kept))
          .append(redact_once(text.substr(at, match.kept)))
          .append(REDACTED);
      at += match.size;
      kept = at;
    } else {
      ++at;
    }
  }
  return redacted.append(text.substr(kept));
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
  // What precedes a replaced credential can now end where it went on before, as a key of its own.
  std::string redacted = redact_once(text);
  for (int pass = 0; pass < 3 && redacted != text; ++pass) {
    std::string again = redact_once(redacted);
    if (again == redacted) break;
    redacted = std::move(again);
  }
  return redacted;
}

std::string clean_text(std::string_view text) {
  // Before: a tab or a line feed may end a credential or follow "Bearer". After: a control
  // character inside a credential is gone, and no longer hides it; only a change can hide one.
  const std::string redacted = redact_secrets(text);
  std::string safe = sanitize_display_text(redacted);
  return safe == redacted ? safe : redact_secrets(safe);
}

std::string clean_name(std::string_view text) {
  return std::string(take_bytes(sanitize_display_text(text), 256));
}

std::string take_clean_chars(std::string_view text, std::size_t count) {
  return std::string(take_chars(sanitize_display_text(text), count));
}

}  // namespace orvex
