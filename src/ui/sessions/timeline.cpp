#include <fmt/core.h>

#include <cmath>

#include "base/numbers.h"
#include "base/width.h"
#include "ui/format.h"
#include "ui/messages.h"
#include "ui/sessions/panes.h"

namespace orvex::ui {
namespace {

constexpr int LABEL_WIDTH = 6;
constexpr int ARGUMENT_WIDTH = 20;
constexpr std::uint64_t BLINK_MS = 500;

struct ToolLabel {
  std::string_view name;
  std::string_view label;
  Rgb Theme::*color;
};

constexpr auto TOOL_LABELS = std::to_array<ToolLabel>({
    {"Read", "Read", &Theme::accent},
    {"Edit", "Edit", &Theme::ok},
    {"Bash", "Bash", &Theme::key},
    {"Grep", "Grep", &Theme::alert},
    {"Glob", "Glob", &Theme::muted},
    {"find", "find", &Theme::alert},
    {"Write", "Write", &Theme::border_usage},
    {"Agent", "Agent", &Theme::title},
    {"Skill", "Skill", &Theme::selected_fg},
    {"shell", "Exec", &Theme::key},
    {"exec_command", "Exec", &Theme::key},
    {"send_input", "Send", &Theme::title},
    {"wait_agent", "Wait", &Theme::title},
    {"view_image", "Image", &Theme::accent},
    {"write_stdin", "Input", &Theme::key},
    {"apply_patch", "Patch", &Theme::ok},
    {"update_plan", "Plan", &Theme::title},
    {"spawn_agent", "Agent", &Theme::title},
    {"read_mcp_resource", "MCP", &Theme::alert},
    {"list_mcp_resources", "MCP", &Theme::alert},
});

ToolLabel tool_label(std::string_view name) {
  const auto found = std::ranges::find(TOOL_LABELS, name, &ToolLabel::name);
  return found != TOOL_LABELS.end() ? *found : ToolLabel{name, name, &Theme::inactive};
}

/// One row: a tool call, or the reply under way.
struct Step {
  std::string_view label;
  std::string_view argument;
  Rgb color;
  std::uint64_t duration_ms;
  bool running;
};

bool is_running(const AgentSession& session, const ToolCall& call) {
  return call.duration_ms == 0 && session.tool_started_ms != 0;
}

std::uint64_t duration_so_far(const AgentSession& session, const ToolCall& call, const Now& now) {
  return is_running(session, call) ? saturating_sub(now.unix_ms, session.tool_started_ms)
                                   : call.duration_ms;
}

Step call_step(const App& app, const AgentSession& session, const ToolCall& call) {
  const ToolLabel tool = tool_label(call.name);
  return {tool.label, call.arg, visible_or(app.theme, app.theme.*tool.color, app.theme.fg),
          duration_so_far(session, call, app.now), is_running(session, call)};
}

std::optional<Step> thinking_step(const App& app, const AgentSession& session) {
  if (session.thinking_since_ms == 0 || session.status == SessionStatus::RateLimited ||
      session.status == SessionStatus::Done) {
    return std::nullopt;
  }
  return Step{"Think", "generating reply", app.theme.title,
              saturating_sub(app.now.unix_ms, session.thinking_since_ms), true};
}

struct CallTotals {
  std::uint64_t total_ms = 0;
  /// Never 0, as it scales the bars.
  std::uint64_t longest_ms = 1;
  std::size_t running = 0;
};

CallTotals call_totals(const AgentSession& session, const Now& now) {
  CallTotals totals;
  for (const ToolCall& call : session.tool_calls) {
    const std::uint64_t duration = duration_so_far(session, call, now);
    totals.total_ms = saturating_add(totals.total_ms, duration);
    totals.longest_ms = std::max(totals.longest_ms, duration);
    if (is_running(session, call)) ++totals.running;
  }
  return totals;
}

Line title_line(const App& app, std::size_t calls, const CallTotals& totals,
                const std::optional<Step>& thinking) {
  std::string text = fmt::format(" {} ({} calls, {}", tr(app, "detail.timeline"), calls,
                                 format_call_duration(totals.total_ms));
  if (totals.running > 0) text += fmt::format(", {} running", totals.running);
  if (thinking) text += ", thinking " + format_call_duration(thinking->duration_ms);
  return {{text + ')', bold(app.theme.title)}};
}

std::string field(std::string_view text, int width) {
  return pad_to_width(truncate_to_width(text, width), width);
}

std::string repeated(std::string_view glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

Span duration_span(const Theme& theme, const Step& step, std::uint64_t longest_ms) {
  const std::string duration = format_call_duration(step.duration_ms);
  if (step.running) return figure(fmt::format(" {:>5}…", duration), plain(step.color));
  if (step.duration_ms == longest_ms)
    return figure(fmt::format(" {:>6} *", duration), plain(theme.ok));
  return figure(fmt::format(" {:>6}", duration), plain(theme.muted));
}

Line step_line(const App& app, const Step& step, std::uint64_t longest_ms, int bar_width) {
  using tui::Weight;
  const bool blinked_off = step.running && app.now.unix_ms / BLINK_MS % 2 == 1;
  const double share = static_cast<double>(step.duration_ms) / static_cast<double>(longest_ms);
  const int filled = static_cast<int>(std::ceil(std::min(share, 1.0) * bar_width));
  return {{(step.running ? "●" : " ") + field(step.label, LABEL_WIDTH),
           {.fg = step.color, .weight = blinked_off ? Weight::Dim : Weight::Bold}},
          {' ' + field(step.argument, ARGUMENT_WIDTH) + ' ', plain(app.theme.muted)},
          {repeated("█", filled),
           {.fg = step.color, .weight = step.running ? Weight::Dim : Weight::Unset}},
          {repeated("░", bar_width - filled), separator_style(app.theme)},
          duration_span(app.theme, step, longest_ms)};
}

}  // namespace

void draw_timeline_pane(Buffer& buffer, const App& app, const AgentSession& session, Rect area) {
  const CallTotals totals = call_totals(session, app.now);
  const std::optional<Step> thinking = thinking_step(app, session);
  const int bar_width = std::max(area.width - 42, 5);
  std::vector<Line> lines = {title_line(app, session.tool_calls.size(), totals, thinking)};
  for (const ToolCall& call : session.tool_calls) {
    if (std::ssize(lines) >= area.height - (thinking ? 1 : 0)) break;
    lines.push_back(step_line(app, call_step(app, session, call), totals.longest_ms, bar_width));
  }
  if (thinking) lines.push_back(step_line(app, *thinking, totals.longest_ms, bar_width));
  draw_paragraph(buffer, area, lines);
}

}  // namespace orvex::ui
