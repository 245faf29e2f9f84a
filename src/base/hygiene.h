#pragma once

#include <string>
#include <string_view>

// What makes outside text safe to show. Names and ids are sanitised; free text, in which a user
// may have pasted a credential, goes through `clean_text`, and is cut only afterwards.
namespace orvex {

/// C0 and C1 controls and DEL.
constexpr bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

/// A control or bidirectional-formatting character: one that must not reach a terminal.
bool disturbs_terminal(char32_t code);

/// Valid UTF-8 without the characters that disturb a terminal.
std::string sanitize_display_text(std::string_view text);

/// Replaces each credential, from its well-known prefix to the next white space, by "[REDACTED]":
/// a prefix followed by a key's shape, "Bearer" and a token, or a private key block.
///
/// Where a name tells that a value is secret, the name stays and the value goes: the password of
/// an address ("postgres://admin:[REDACTED]@db"; "user:pass@host" without a scheme stays), and the
/// value of a setting whose name ends in password, passwd, secret, token or key, in any letter
/// case, after '=', ':', ":=" or "=>" ("API_KEY=[REDACTED]", "password: [REDACTED]"; "MONKEY=1"
/// goes too, "KEYBOARD=us" stays). A flag's value goes after a blank as well, as a user would
/// expect ("--password [REDACTED]"), unless it is another flag, after a blank or an empty '=';
/// "-p" is too short a name to tell. A quoted value goes with its quotes up to the closing one, an
/// escaped quote up to the next escaped one, "$(" up to its ')', an unclosed one to the end of the
/// text, and any other value to the next white space.
std::string redact_secrets(std::string_view text);

/// Redacted, sanitised and redacted again, so that neither a removed blank nor a removed control
/// character inside a credential lets it through.
std::string clean_text(std::string_view text);

/// A name or an id, sanitised and cut to 256 bytes, which no real one exceeds.
std::string clean_name(std::string_view text);

/// The first `count` characters that remain of the text once it is sanitised.
std::string take_clean_chars(std::string_view text, std::size_t count);

}  // namespace orvex
