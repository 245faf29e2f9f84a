/*
 * Folds a session's transcript, record by record, into the state that is shown. User records close
 * the running tool calls and then either end the turn or begin a prompt; assistant records count
 * usage through the ledger and open new calls; system records matter for compactions. Start times
 * in the state link these steps, with 0 for "not running". Chat messages reach the state in
 * `end_pass`, which also trims the lists, so it must follow a run of `apply` calls.
 */
#include "collector/claude/transcript.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "base/hygiene.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/utf8.h"
#include "collector/claude/records.h"

namespace orvex {
namespace {

constexpr std::size_t MAX_FILE_ACCESSES = 1000;

/// Claude Code records slash commands and shell escapes as user messages with these tags.
constexpr std::array<std::string_view, 7> LOCAL_COMMAND_TAGS = {
    "<local-command-stdout>", "<local-command-stderr>", "<local-command-caveat>", "<command-name>",
    "<bash-input>",           "<bash-stdout>",          "<bash-stderr>"};

/// In the order of `FileAccessKind`.
constexpr std::array<std::string_view, 3> FILE_TOOLS = {"Read", "Write", "Edit"};

/// Most records repeat these names, so the usual case is only a comparison.
void set_name(std::string& field, std::optional<std::string_view> name) {
  // An absent name leaves the last known one in place.
  if (name && *name != field) field = clean_name(*name);
}

/// After Esc or a compaction the agent waits, although the last record is the user's.
bool ends_turn(json::Value record, json::Value content) {
  return is_interruption(content) || record["isCompactSummary"].boolean() == true;
}

// A list counts as a prompt once it holds a block other than a tool_result: a result with a text
// block is one, a lone result is not. Content without items counts too.
bool is_prompt(json::Value record, json::Value content) {
  if (record["isMeta"].boolean() == true) return false;
  if (const auto text = content.string()) {
    const std::string_view start = trim_start(*text);
    return std::ranges::none_of(LOCAL_COMMAND_TAGS,
                                [&](auto tag) { return start.starts_with(tag); });
  }
  for (const json::Value block : content.items()) {
    if (block["type"].text() != "tool_result") return true;
  }
  return content.items().empty();
}

/// The trailing run of calls that have no duration yet.
std::span<ToolCall> open_tool_calls(std::vector<ToolCall>& calls) {
  // The reverse search stops at the last closed call, and `base()` points just past it. Durations
  // 5, 0, 0 yield the last two calls; with none closed, the span covers the whole list.
  const auto closed = std::find_if(calls.rbegin(), calls.rend(),
                                   [](const ToolCall& call) { return call.duration_ms != 0; });
  return {closed.base(), calls.end()};
}

}  // namespace

void TranscriptFold::apply(json::Value record) {
  const std::string_view type = record["type"].text();
  if (type == "user") apply_user(record);
  if (type == "assistant") apply_assistant(record);
  if (type == "system") apply_system(record);
}

void TranscriptFold::end_pass() {
  chat_.flush_into(state_.chat_messages);
  keep_newest(state_.file_audit, MAX_FILE_ACCESSES);
  keep_newest(state_.token_history, MAX_HISTORY);
  keep_newest(state_.context_history, MAX_HISTORY);
}

void TranscriptFold::apply_user(json::Value record) {
  const std::uint64_t time_ms = record_time_ms(record);
  const json::Value content = record["message"]["content"];
  // Must come before `end_turn`, which zeroes the start time that the durations are measured from.
  close_tool_calls(time_ms);
  set_name(state_.version, record["version"].string());
  set_name(state_.git_branch, record["gitBranch"].string());

  if (ends_turn(record, content)) {
    end_turn();
  } else if (is_prompt(record, content)) {
    // A record without a time must not reset the clock, as 0 means that the agent is not thinking.
    if (time_ms != 0) state_.thinking_since_ms = time_ms;
    if (state_.first_prompt.empty()) state_.first_prompt = first_prompt_text(content);
    std::string storage;
    chat_.add(ChatRole::User, as_typed(collect_text_blocks(content, storage), storage));
  }
}

void TranscriptFold::apply_assistant(json::Value record) {
  const json::Value message = record["message"];
  // Synthetic messages end the turn and show up in the chat, but bypass the ledger, so they change
  // neither the turn count nor the model.
  if (is_synthetic(message)) {
    end_turn();
    std::string storage;
    chat_.add(ChatRole::Assistant, collect_text_blocks(message["content"], storage));
  } else {
    apply_response(record, message);
  }
}

void TranscriptFold::apply_response(json::Value record, json::Value message) {
  // True for the first record of a response. Its later records keep the task, which an earlier one
  // may have set.
  if (ledger_.add(message)) {
    ++state_.turn_count;
    state_.task.clear();
  }
  if (!message.exists()) return;
  state_.thinking_since_ms = 0;
  set_name(state_.model, message["model"].string());
  set_name(state_.effort, record["effort"].text());
  record_usage();

  const json::Value content = message["content"];
  std::string storage;
  const std::string_view text = collect_text_blocks(content, storage);
  if (state_.first_reply.empty() && content.is_array()) state_.first_reply = first_reply_text(text);
  chat_.add(ChatRole::Assistant, text);

  // With several calls in one response, the last one stays as the task.
  for (const json::Value block : content.items()) {
    if (block["type"].text() != "tool_use") continue;
    add_tool_call(block);
    state_.task_since_ms = record_time_ms(record);
    if (state_.task_since_ms != 0) state_.tool_started_ms = state_.task_since_ms;
  }
}

void TranscriptFold::apply_system(json::Value record) {
  if (record["subtype"].text() != "compact_boundary") return;
  ledger_.add_compaction(plausible_tokens(record["compactMetadata"]["postTokens"].u64()));
  // The ledger changed outside `record_usage`, so the copy is refreshed here. A compaction leaves
  // `responses_with_usage` alone, so the next response is still recognised as new.
  state_.usage = ledger_.totals();
}

void TranscriptFold::end_turn() {
  state_.task.clear();
  state_.tool_started_ms = 0;
  state_.thinking_since_ms = 0;
}

/// The transcript does not time calls that ran together, so they share the time between them.
void TranscriptFold::close_tool_calls(std::uint64_t time_ms) {
  if (time_ms == 0 || state_.tool_started_ms == 0) return;
  // Taking the start time out makes the first timed user record close the whole batch; later
  // results find 0 and return. Three open calls after 9000 ms get 3000 each. With no open call the
  // loop never runs, so nothing is divided by 0.
  const std::uint64_t elapsed = saturating_sub(time_ms, std::exchange(state_.tool_started_ms, 0));
  const std::span<ToolCall> open = open_tool_calls(state_.tool_calls);
  for (ToolCall& call : open) call.duration_ms = elapsed / open.size();
}

/// A later record of the same response overwrites that response's entries.
void TranscriptFold::record_usage() {
  // Must be read before the next line overwrites `state_.usage`. If a response comes in three
  // records, the first raises the count from 4 to 5 and appends an entry, and the other two
  // overwrite it.
  const bool begins = ledger_.totals().responses_with_usage != state_.usage.responses_with_usage;
  const UsageTotals& usage = state_.usage = ledger_.totals();
  // Until a response has had usage the histories may be empty, and `back()` would be undefined.
  if (usage.responses_with_usage == 0) return;
  if (begins) {
    push_history(state_.token_history, 0);
    push_history(state_.context_history, 0);
  }
  state_.token_history.back() = usage.last.total();
  state_.context_history.back() = usage.last.context();
}

void TranscriptFold::add_tool_call(json::Value block) {
  const std::string_view tool = block["name"].string().value_or("?");
  const json::Value input = block["input"];
  const std::string name = clean_name(tool);
  const std::string arg = tool_argument_display(input);
  state_.task.assign(name).append(" ").append(arg);
  // Past the limit the call is no longer listed, but the task above still follows it, with its
  // argument uncut.
  if (state_.tool_calls.size() < MAX_TOOL_CALLS) {
    state_.tool_calls.push_back({name, truncate_chars(arg, MAX_ARGUMENT_CHARS)});
  }

  const auto* file_tool = std::ranges::find(FILE_TOOLS, tool);
  const auto path = input["file_path"].string();
  if (file_tool == FILE_TOOLS.end() || !path) return;
  state_.file_audit.push_back({clean_tool_path(*path), state_.turn_count,
                               static_cast<FileAccessKind>(file_tool - FILE_TOOLS.begin())});
  // Bounds the list within a long pass, before `end_pass` runs. Cutting at 2000 entries down to
  // 1000 spreads the cost of moving them over a thousand additions.
  if (state_.file_audit.size() >= 2 * MAX_FILE_ACCESSES) {
    keep_newest(state_.file_audit, MAX_FILE_ACCESSES);
  }
}

}  // namespace orvex
