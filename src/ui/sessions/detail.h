#pragma once

#include <cstdint>

#include "ui/drawing.h"

namespace orvex::ui {

/// What lies between the detail area's head and its info block.
enum class DetailPane : std::uint8_t {
  FileAudit,
  Timeline,
  Chat,
  ProcessesAndChat,
  ProcessesAndTimeline,
  Processes,
  HeadOnly,
};

DetailPane choose_detail_pane(const App& app, const AgentSession& session, int width);

/// Where rows are short, a pane that the user asked for displaces the info block, then the head.
void draw_session_detail(Buffer& buffer, const App& app, const AgentSession& session, Rect area);

}  // namespace orvex::ui
