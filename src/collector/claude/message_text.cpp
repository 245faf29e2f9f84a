/*
 * Turns the content of transcript messages and tool calls into short one-line texts. A first
 * prompt goes through `as_typed` and then `one_clean_line`, which joins lines, drops image
 * references, trims and cleans; the length limit is applied last, to the finished text.
 * `collect_text_blocks` and `as_typed` instead return raw views, and a caller must keep `storage`
 * alive and unchanged while it uses them.
 */
#include "collector/claude/message_text.h"

#include <fmt/core.h>

#include "base/hygiene.h"
#include "base/text.h"
#include "base/utf8.h"
#include "model/session.h"
#include "platform/path.h"

namespace orvex {
namespace {

constexpr std::size_t MAX_PROMPT_CHARS = 50;
constexpr std::size_t MAX_REPLY_CHARS = 200;
constexpr std::size_t MAX_PATH_BYTES = 4096;

/// Drops each "[Image …]" with the white space after it.
std::string without_image_references(std::string_view text) {
  constexpr std::string_view opening = "[Image";
  std::string kept;
  for (auto start = text.find(opening); start != std::string_view::npos;
       start = text.find(opening)) {
    // An unclosed reference is kept with all after it. "see [Image #1] here" becomes "see here".
    const auto end = text.find(']', start);
    if (end == std::string_view::npos) break;
    kept += text.substr(0, start);
    text = trim_start(text.substr(end + 1));
  }
  return kept.append(text);
}

std::string one_clean_line(std::string_view text, LineIterator lines) {
  return clean_text(trim(without_image_references(join_lines(text, lines))));
}

std::string_view first_text(json::Value content) {
  for (const json::Value block : content.items()) {
    if (const auto text = text_block_text(block)) return *text;
  }
  return content.text();
}

/// What stands between "<tag>" and "</tag>"; empty when there is no such element.
std::string_view element_text(std::string_view text, std::string_view tag) {
  const std::string opening = fmt::format("<{}>", tag);
  const auto start = text.find(opening);
  if (start == std::string_view::npos) return {};
  text.remove_prefix(start + opening.size());
  // Without a closing tag `find` gives `npos`, and the rest of the text is taken.
  return text.substr(0, text.find(fmt::format("</{}>", tag)));
}

std::string last_two_components(std::string_view path) {
  const std::string_view name = platform::last_name(path);
  // Works because `name` is a view into `path`: the pointers' distance is where the name begins.
  const std::string_view folder = platform::last_name(path.substr(0, name.data() - path.data()));
  return name.empty() || folder.empty() ? std::string(path) : fmt::format("{}/{}", folder, name);
}

}  // namespace

std::optional<std::string_view> text_block_text(json::Value block) {
  return block["type"].text() == "text" ? block["text"].string() : std::nullopt;
}

std::string_view collect_text_blocks(json::Value content, std::string& storage) {
  std::optional<std::string_view> joined = content.string();
  for (const json::Value block : content.items()) {
    const auto text = text_block_text(block);
    if (!text) continue;
    // The usual single block is not copied.
    if (joined && joined->data() != storage.data()) storage = *joined;
    // The view is taken anew from `storage`, as appending may move its buffer. For blocks "a",
    // "b", "c" it is "a" in the document, then "a b" and "a b c" in `storage`.
    joined = joined ? std::string_view(storage.append(" ").append(*text)) : *text;
  }
  return joined.value_or("");
}

std::string_view as_typed(std::string_view text, std::string& storage) {
  if (text.starts_with("<task-notification>")) return {};
  if (!text.starts_with("<command-message>")) return text;
  // The new string is complete before it is assigned, so `text` may point into `storage`.
  // "/review" with arguments "12" gives "/review 12".
  storage =
      fmt::format("{} {}", element_text(text, "command-name"), element_text(text, "command-args"));
  return storage;
}

std::string claude_message_preview(std::string_view text) {
  return truncate_chars(one_clean_line(text, next_line_without_fence), MAX_CHAT_CHARS);
}

std::string first_prompt_text(json::Value content) {
  std::string storage;
  const std::string_view text = as_typed(first_text(content), storage);
  const std::string line = one_clean_line(text, next_line_without_fence_or_heading);
  // Tested before the cut to 50, which could remove the phrase.
  if (contains(line, "You are a conversation title generator")) return "";
  return truncate_chars(line, MAX_PROMPT_CHARS);
}

std::string first_reply_text(std::string_view text) {
  return truncate_chars(clean_text(join_lines(text, next_nonempty_line)), MAX_REPLY_CHARS);
}

std::string tool_argument_display(json::Value input) {
  if (const auto path = input["file_path"].string()) {
    return clean_tool_path(last_two_components(*path));
  }
  auto command = input["command"].string();
  // A command wins over a pattern even when its first line is empty.
  const std::string_view text =
      command ? next_line(*command).value_or("") : input["pattern"].text();
  return truncate_chars(clean_text(text), MAX_ARGUMENT_CHARS);
}

std::string clean_tool_path(std::string_view path) {
  // The copy is made before the cleaned temporary, which the cut view points into, is gone.
  return std::string(take_bytes(clean_text(path), MAX_PATH_BYTES));
}

}  // namespace orvex
