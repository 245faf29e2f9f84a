#pragma once

#include <string>

#include "app/app.h"

// Which sessions get a title job, and what they show meanwhile.
namespace orvex {

/// Stores the titles that have arrived and starts jobs for sessions without one. Never blocks.
void schedule_summaries(App& app);

/// A refresh, and then the scheduling that it calls for.
void refresh_with_titles(App& app);

/// Whether some session could still be given a job.
bool summaries_outstanding(const App& app);

/// The session's title, moving dots while its job runs, or else the start of the conversation.
std::string summary_text(const App& app, const AgentSession& session);

}  // namespace orvex
