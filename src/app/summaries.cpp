#include "app/summaries.h"

#include <algorithm>
#include <set>

#include "base/background.h"
#include "collector/cache_dir.h"

namespace orvex {
namespace {

constexpr std::size_t MAX_JOBS = 3;
constexpr unsigned MAX_FAILURES = 2;
constexpr std::uint64_t DOT_STEP_MS = 500;

bool needs_job(const App& app, const AgentSession& session) {
  return (!session.first_prompt.empty() || !session.first_reply.empty()) &&
         !app.summaries.titles.contains(session.session_id) &&
         !app.summary_pending.contains(session.session_id);
}

void take_result(App& app, const SummaryResult& result) {
  app.summary_pending.erase(result.session_id);
  if (!result.summary && ++app.summary_failures[result.session_id] < MAX_FAILURES) return;
  app.summary_failures.erase(result.session_id);
  std::set<std::string> shown;
  for (const AgentSession& session : app.sessions) shown.insert(session.session_id);
  app.summaries.store(result.session_id, result.summary.value_or(result.fallback), shown);
}

SummaryResult unanswered(const SummaryJob& job) {
  return {job.session_id, fallback_title(job.first_prompt, job.first_reply)};
}

SummaryResult summary_job_thread(const SummaryJob& job) {
  SummaryResult result = unanswered(job);
  result.summary = generate_summary(job);
  return result;
}

void start_job(App& app, const AgentSession& session) {
  const SummaryJob job{.session_id = session.session_id,
                       .first_prompt = session.first_prompt,
                       .first_reply = session.first_reply,
                       .working_folder = cache_dir(app.folders)};
  app.summary_pending.insert(job.session_id);
  run_in_background(
      app.summary_channel, [job] { return summary_job_thread(job); }, unanswered(job));
}

}  // namespace

void schedule_summaries(App& app) {
  for (const SummaryResult& result : app.summary_channel.drain()) take_result(app, result);
  for (const AgentSession& session : app.sessions) {
    if (app.summary_pending.size() < MAX_JOBS && needs_job(app, session)) start_job(app, session);
  }
}

void refresh_with_titles(App& app) {
  app.refresh();
  schedule_summaries(app);
}

bool summaries_outstanding(const App& app) {
  return std::ranges::any_of(app.sessions,
                             [&](const AgentSession& session) { return needs_job(app, session); });
}

std::string summary_text(const App& app, const AgentSession& session) {
  const auto title = app.summaries.titles.find(session.session_id);
  if (title != app.summaries.titles.end()) return title->second;
  if (session.status != SessionStatus::Done && app.summary_pending.contains(session.session_id)) {
    return std::string("...").substr(0, app.now.unix_ms / DOT_STEP_MS % 3 + 1);
  }
  const std::string start = fallback_title(session.first_prompt, session.first_reply);
  return start.empty() ? "—" : start;
}

}  // namespace orvex
