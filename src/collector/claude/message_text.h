#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/json.h"

// The short texts taken from Claude Code's messages. Returned strings are safe to show.
namespace orvex {

/// The text of a content block of type "text".
std::optional<std::string_view> text_block_text(json::Value block);

/// A message's content as it stands: the string itself, or its text blocks joined by blanks.
/// The view points into the document or into `storage`.
std::string_view collect_text_blocks(json::Value content, std::string& storage);

/// A prompt's text as the user typed it: a slash command without its tags, and nothing for a task's
/// notification. The view points into `text` or into `storage`, which may hold `text`.
std::string_view as_typed(std::string_view text, std::string& storage);

/// A message's text as one line of the chat preview; empty when there is nothing to show.
std::string claude_message_preview(std::string_view text);

/// Empty for content that is no use as a title.
std::string first_prompt_text(json::Value content);
std::string first_reply_text(std::string_view text);

/// What a tool call works on: the end of its path, its command's first line, or its pattern.
std::string tool_argument_display(json::Value input);

/// A path named by a tool call, cut to what a real path can be.
std::string clean_tool_path(std::string_view path);

inline constexpr std::size_t MAX_ARGUMENT_CHARS = 40;

}  // namespace orvex
