/*
 * Folds the JSON records of a rollout, one by one, into a RolloutState. apply sorts a record by
 * its type and hands the payload to a helper, which sets fields of the state at once or passes
 * messages to chat_ and calls to calls_. What those two gather reaches the state only in end_pass,
 * so that has to run after a batch of records and before the state is read. Records must come in
 * file order: later values replace earlier ones, and a message is compared with the one before it.
 */
#include "collector/codex/rollout.h"

#include "base/hygiene.h"
#include "base/numbers.h"
#include "base/time.h"
#include "collector/rate_limits.h"

namespace orvex {
namespace {

std::optional<std::uint64_t> timestamp_ms(json::Value object) {
  return parse_rfc3339_ms(object["timestamp"].text());
}

// A record without a readable time gives 0, which the state's time fields use for "none".
std::uint64_t record_time_ms(json::Value record) { return timestamp_ms(record).value_or(0); }

// A missing value, or one that is no string, leaves the field as it was, so a sparse later record
// does not erase what an earlier one told.
void take_name(std::string& field, json::Value value) {
  if (const auto text = value.string()) field = clean_name(*text);
}

void take_context_window(RolloutState& state, json::Value object) {
  if (const auto size = plausible_window(object["model_context_window"].u64())) {
    state.model_context_window = *size;
  }
}

void apply_session_meta(RolloutState& state, json::Value payload) {
  take_name(state.session_id, payload["id"]);
  take_name(state.originator, payload["originator"]);
  take_name(state.source, payload["source"]);
  // The source may be an object instead of a word. take_name then changes nothing, and the key
  // inside it decides.
  if (payload["source"]["subagent"].exists()) state.source = "subagent";
  take_name(state.cli_version, payload["cli_version"]);
  take_name(state.git_branch, payload["git"]["branch"]);
  if (const auto cwd = payload["cwd"].string()) state.cwd = *cwd;
  // This is the time inside the payload, not that of the record around it.
  state.started_at_ms = timestamp_ms(payload).value_or(state.started_at_ms);
}

void apply_turn_context(RolloutState& state, json::Value payload) {
  take_name(state.model, payload["model"]);
  take_name(state.effort, payload["effort"]);
  take_context_window(state, payload);
}

/// Of a running total of the session.
std::optional<std::uint64_t> total_count(json::Value usage, std::string_view key) {
  return plausible_tokens(usage[key].u64(), MAX_TOTAL_TOKENS);
}

/// Of the last request.
std::uint64_t last_count(json::Value usage, std::string_view key) {
  return plausible_tokens(usage[key].u64()).value_or(0);
}

// The second key counts only when the first gives no usable number; a plain 0 under the first is
// an answer and is kept.
std::optional<std::uint64_t> cached_tokens_fallback(json::Value usage) {
  const auto cached = total_count(usage, "cached_input_tokens");
  return cached ? cached : total_count(usage, "cache_read_input_tokens");
}

// Both parts replace what was there instead of adding to it, so the same usage may arrive through
// two kinds of record without being counted twice. A part that is missing leaves its fields alone.
void take_usage(RolloutState& state, json::Value total, json::Value last) {
  if (total.is_object()) {
    state.cached_input_tokens = cached_tokens_fallback(total).value_or(0);
    // The input total includes the cached tokens: 1000 of input with 800 cached leaves 200
    // uncached. Should the cached count be the larger, the result is 0 and does not wrap around.
    // The cached count has to be set first, as it is read here.
    state.uncached_input_tokens =
        saturating_sub(total_count(total, "input_tokens").value_or(0), state.cached_input_tokens);
    state.output_tokens = total_count(total, "output_tokens").value_or(0);
  }
  if (last.is_object()) {
    // After a compaction there was no request, and only the total tells the new size.
    const std::uint64_t input = last_count(last, "input_tokens");
    state.context_tokens = input != 0 ? input : last_count(last, "total_tokens");
  }
}

void apply_token_count(RolloutState& state, json::Value info) {
  const json::Value last = info["last_token_usage"];
  take_usage(state, info["total_token_usage"], last);
  if (last.is_object()) {
    // Only this kind of record adds to the history. A token_usage_record goes straight to
    // take_usage, so a request told by both still gives one entry.
    push_history(state.token_history,
                 last_count(last, "input_tokens") + last_count(last, "output_tokens"));
  }
  take_context_window(state, info);
}

/// Single models can have quotas of their own, under other ids.
bool is_codex_rate_limit(json::Value limits) {
  // Limits without an id count as Codex's own.
  return limits.is_object() && limits["limit_id"].string().value_or("codex") == "codex";
}

// A window is placed by its length and not by its key: one of 10080 minutes under "primary" fills
// the seven-day fields. A window without a length counts as 0 minutes and so fills the five-hour
// ones. If both fall on the same side, the secondary one wins.
RateLimitInfo read_rate_limits(json::Value record, json::Value limits) {
  RateLimitInfo info{.source = "codex"};
  if (const auto time_ms = timestamp_ms(record)) info.updated_at = *time_ms / 1000;
  for (const json::Value window : {limits["primary"], limits["secondary"]}) {
    if (!window.is_object()) continue;
    const std::uint64_t minutes = window["window_minutes"].u64().value_or(0);
    const bool is_long = minutes > FIVE_HOUR_MINUTES;
    (is_long ? info.seven_day_pct : info.five_hour_pct) = window["used_percent"].number();
    (is_long ? info.seven_day_resets_at : info.five_hour_resets_at) = window["resets_at"].u64();
    (is_long ? info.seven_day_window_minutes : info.five_hour_window_minutes) = minutes;
  }
  return info;
}

std::string item_text(json::Value item) {
  std::string text;
  for (const json::Value block : item["content"].items()) {
    if (const auto part = block["text"].string())
      text.append(text.empty() ? "" : "\n").append(*part);
  }
  return text;
}

}  // namespace

void RolloutFold::apply(json::Value record) {
  const std::string_view type = record["type"].text();
  const json::Value payload = record["payload"];
  if (type == "event_msg") {
    apply_event(record, payload);
  } else if (type == "response_item") {
    apply_response_item(record, payload);
  } else if (type == "token_usage_record") {
    // Written at once, while "token_count" waits for the response's tools.
    take_usage(state_, payload["thread_token_usage"], payload["usage"]);
  } else if (type == "turn_context") {
    apply_turn_context(state_, payload);
  } else if (type == "session_meta" && !is_fork_) {
    apply_session_meta(state_, payload);
    // Set only after the record has been applied: a fork takes its identity from its first
    // session_meta, and the later ones, copied from the parent, are passed over.
    is_fork_ = payload["forked_from_id"].string().has_value();
  }
}

void RolloutFold::end_pass() {
  chat_.flush_into(state_.chat_messages);
  keep_newest(state_.token_history, MAX_HISTORY);
  state_.tool_calls = calls_.tool_calls();
  state_.current_task = calls_.current_task();
  state_.pending_call_since_ms = calls_.earliest_pending_call_ms();
}

void RolloutFold::apply_event(json::Value record, json::Value payload) {
  const std::string_view type = payload["type"].text();
  if (type == "token_count") {
    apply_token_count(state_, payload["info"]);
    const json::Value limits = payload["rate_limits"];
    // Limits under another id leave the last ones of Codex in place.
    if (is_codex_rate_limit(limits)) state_.rate_limits = read_rate_limits(record, limits);
  } else if (type == "item_completed") {
    apply_completed_item(record, payload["item"]);
  } else if (type == "agent_message") {
    apply_message(record, MessageForm::Event, ChatRole::Assistant, payload["message"].text());
  } else if (type == "user_message") {
    apply_message(record, MessageForm::Event, ChatRole::User, payload["message"].text());
  } else if (type == "task_started") {
    // What is still open was left by a process that died, at an unknown time.
    calls_.close_all(0);
    state_.task_running = true;
    state_.last_opened_ms = state_.task_started_ms = record_time_ms(record);
    take_context_window(state_, payload);
  } else if (type == "task_complete") {
    // This stays true when the next turn starts, so whoever asks whether the session is finished
    // must look at task_running too.
    state_.task_complete = true;
    end_turn(record_time_ms(record));
  } else if (type == "turn_aborted") {
    end_turn(record_time_ms(record));
  } else if (const auto id = payload["call_id"].string(); id && type.ends_with("_end")) {
    calls_.close_pending_call(*id, record_time_ms(record));
  }
}

void RolloutFold::apply_completed_item(json::Value record, json::Value item) {
  const std::string_view type = item["type"].text();
  if (type == "AgentMessage") {
    apply_message(record, MessageForm::Item, ChatRole::Assistant, item_text(item));
  } else if (type == "UserMessage") {
    apply_message(record, MessageForm::Item, ChatRole::User, item_text(item));
  }
}

void RolloutFold::apply_message(json::Value record, MessageForm form, ChatRole role,
                                std::string_view text) {
  // A message can be written in both forms. One that follows its like, with the same role and text
  // but the other form, is the second copy and is dropped. The mark is emptied before the test, so
  // a copy is matched once: "yes" as event, item, event, item makes two messages. The same text
  // twice in one form also makes two.
  const MessageMark mark{form, role, std::hash<std::string_view>()(text)};
  const auto last = std::exchange(last_message_, std::nullopt);
  if (last && last->form != form && last->role == role && last->text_hash == mark.text_hash) return;
  last_message_ = mark;

  chat_.add(role, text);
  if (role == ChatRole::Assistant) {
    ++state_.turn_count;
    return end_prompt();
  }
  state_.turn_in_progress = true;
  state_.last_opened_ms = state_.prompt_pending_since_ms = record_time_ms(record);
  // Later prompts get their turn as long as the earlier ones gave an empty text.
  if (state_.first_prompt.empty()) state_.first_prompt = codex_first_prompt(text);
}

// A call and its output are separate records, joined by their call_id. The two kinds of call keep
// their input under different keys, and each needs the summarizer that fits its input.
void RolloutFold::apply_response_item(json::Value record, json::Value payload) {
  const std::string_view type = payload["type"].text();
  if (type == "function_call") {
    apply_call(record, payload, payload["arguments"].text(), summarize_tool_arguments);
  } else if (type == "custom_tool_call") {
    apply_call(record, payload, payload["input"].text(), summarize_tool_input);
  } else if (type == "function_call_output" || type == "custom_tool_call_output") {
    if (const auto id = payload["call_id"].string()) {
      calls_.take_output(*id, payload["output"].text(), record_time_ms(record));
    }
  }
}

void RolloutFold::apply_call(json::Value record, json::Value payload, std::string_view input,
                             CallTracker::Summarize summarize) {
  const auto name = payload["name"].string();
  if (!name) return;
  // Even a call without an id shows that the model has answered the prompt, so the wait ends
  // before the id is checked. Such a call is not opened, since no output could ever be matched to
  // it and it would stay pending until the turn ends.
  end_prompt();
  const auto id = payload["call_id"].string();
  if (!id) return;
  state_.last_opened_ms = record_time_ms(record);
  calls_.open({.id = std::string(*id),
               .name = std::string(*name),
               .input = std::string(input),
               .summarize = summarize,
               .started_ms = state_.last_opened_ms});
}

// The flag and the time are set together and cleared together, so the time is not 0 only while a
// prompt waits.
void RolloutFold::end_prompt() {
  state_.turn_in_progress = false;
  state_.prompt_pending_since_ms = 0;
}

// Completed and aborted turns both end here. Calls still open are closed with the time of this
// record, whereas a new task_started closes leftovers with 0, as their end is not known.
void RolloutFold::end_turn(std::uint64_t time_ms) {
  state_.task_running = false;
  end_prompt();
  calls_.close_all(time_ms);
}

}  // namespace orvex
