#include "collector/claude/transcript.h"
#include "fuzzing.h"

void orvex::fuzz::test_one(std::string_view input) {
  const TranscriptState state = read_whole_and_split<TranscriptFold>(input);
  for (const auto& name :
       {state.model, state.effort, state.version, state.git_branch, state.task}) {
    require_sanitised(name);
  }
  require_clean(state.first_prompt);
  require_clean(state.first_reply);
  require_clean(state.chat_messages, state.tool_calls);
  for (const FileAccess& access : state.file_audit) require_clean(access.path);
}
