#include "collector/codex/rollout.h"
#include "fuzzing.h"

void orvex::fuzz::test_one(std::string_view input) {
  const RolloutState state = read_whole_and_split<RolloutFold>(input);
  for (const auto& name : {state.session_id, state.model, state.effort, state.cli_version,
                           state.git_branch, state.current_task}) {
    require_sanitised(name);
  }
  require_clean(state.first_prompt);
  require_clean(state.chat_messages, state.tool_calls);
}
