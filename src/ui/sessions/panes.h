#pragma once

#include "ui/drawing.h"

namespace orvex::ui {

/// The newest file accesses, newest first.
void draw_file_audit_pane(Buffer& buffer, const App& app, const AgentSession& session, Rect area);
/// The newest messages, oldest first.
void draw_chat_pane(Buffer& buffer, const App& app, const AgentSession& session, Rect area);
/// Child processes and subagents.
void draw_processes_pane(Buffer& buffer, const App& app, const AgentSession& session, Rect area);
/// The tool calls from the first on, each with a bar for its duration, and the reply under way.
void draw_timeline_pane(Buffer& buffer, const App& app, const AgentSession& session, Rect area);

}  // namespace orvex::ui
