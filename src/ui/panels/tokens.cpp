/*
 * Breaks down the tokens of the selected session: the total, a bar for each kind of token, a
 * sparkline of the history and the average per turn. token_lines puts these together from one
 * function per line, and the table TOKEN_KINDS drives the bars, so a further kind needs just a
 * further entry. With no session selected, the same lines are made from a default one.
 */
#include <fmt/core.h>

#include "base/numbers.h"
#include "base/width.h"
#include "ui/format.h"
#include "ui/messages.h"
#include "ui/meters.h"
#include "ui/panels/panels.h"

namespace orvex::ui {
namespace {

constexpr int LABEL_WIDTH = 6;

// The members are pointers to members, so that one row of the table can be applied to whichever
// session and theme are at hand.
struct TokenKind {
  std::string_view label_key;
  std::uint64_t AgentSession::*count;
  GradientStops Theme::*gradient;
};

constexpr std::array<TokenKind, 4> TOKEN_KINDS = {{
    {"tokens.input", &AgentSession::input_tokens, &Theme::input_gradient},
    {"tokens.output", &AgentSession::output_tokens, &Theme::output_gradient},
    {"tokens.cache_r", &AgentSession::cache_read_tokens, &Theme::cache_gradient},
    {"tokens.cache_w", &AgentSession::cache_create_tokens, &Theme::cache_gradient},
}};

/// A gradient that rises out of the background starts a little way up, so that its first cell
/// shows.
ColorRamp bar_ramp(const Theme& theme, GradientStops stops) {
  // The stops came by value, so only this copy changes, and the theme keeps its gradient. The ramp
  // for the fallback colour is built from the old stops before the assignment.
  stops.start = visible_or(theme, stops.start, ColorRamp(stops).at(20));
  return stops;
}

Line share_line(const App& app, const AgentSession& session, const TokenKind& kind, int width) {
  const ColorRamp ramp = bar_ramp(app.theme, app.theme.*kind.gradient);
  const std::uint64_t count = session.*kind.count;
  Line line = {
      {' ' + pad_to_width(tr(app, kind.label_key), LABEL_WIDTH) + ':', plain(app.theme.muted)}};
  // At a width of 30 the bar gets 12 cells. With the 8 of the label and the blank after the bar
  // that makes 21, which leaves 9 for the count.
  append(line, gradient_bar(percent_of(count, total_tokens(session)), std::clamp(width - 18, 5, 15),
                            ramp, app.theme.bar_empty));
  line.push_back({" "});
  // The room for the count is measured from the line built so far, so the blank must already be in
  // it. A label wider than LABEL_WIDTH is thereby accounted for as well.
  line.push_back(figure(format_token_count(count, width - line_width(line)), plain(ramp.at(80))));
  return line;
}

Line history_line(const App& app, const AgentSession& session, int width) {
  const int cells = std::clamp(width - 14, 5, 20);
  const std::vector<std::uint64_t>& history = session.token_history;
  // Taking the maximum of an empty range is undefined, so an empty history is answered with 0
  // first.
  const std::uint64_t largest = history.empty() ? 0 : std::ranges::max(history);
  Line line = {{" "}};
  append(line, braille_sparkline(sparkline_samples(history, largest, cells), cells,
                                 app.theme.level_gradient, app.theme.muted));
  line.push_back({' ' + tr(app, "tokens.tokens_turn"), plain(app.theme.muted)});
  return line;
}

Line turns_line(const App& app, const AgentSession& session) {
  const Style muted = plain(app.theme.muted);
  // A session without turns would divide by zero. The division drops the fraction: 12,503 tokens
  // in 4 turns give 3,125.
  const std::uint64_t average =
      session.turn_count == 0 ? 0 : total_tokens(session) / session.turn_count;
  return {{fmt::format(" {}: ", tr(app, "tokens.turns")), muted},
          figure(std::to_string(session.turn_count), plain(app.theme.fg)),
          {fmt::format("  {}: ", tr(app, "tokens.avg")), muted},
          figure(format_token_count(average) + "/t", muted)};
}

std::vector<Line> token_lines(const App& app, const AgentSession& session, int width) {
  std::vector<Line> lines = {
      {{fmt::format(" {}: ", tr(app, "tokens.total")), plain(app.theme.muted)},
       figure(format_token_count(total_tokens(session)), bold(app.theme.title))}};
  for (const TokenKind& kind : TOKEN_KINDS) lines.push_back(share_line(app, session, kind, width));
  lines.push_back(history_line(app, session, width));
  lines.push_back(turns_line(app, session));
  return lines;
}

/// In a narrow panel the session's id gives way, then the end of the project's name.
std::string title_of(const AgentSession& session, int width) {
  // The literal stands for what surrounds the name and id in the top border: corners, brackets,
  // the panel's number and the fixed words. If 16 cells are left, a project of 10 and an id of 8
  // need 19 with the slash, so the id is dropped.
  const int room = width - display_width("╭┐³tokens ()┌╮");
  const std::string project = truncate_to_width(session.project_name, std::min(room, 12));
  const std::string both = project + '/' + truncate_to_width(session.session_id, 8);
  return fmt::format("tokens ({})", display_width(both) <= room ? both : project);
}

}  // namespace

void draw_tokens_panel(Buffer& buffer, const App& app, Rect area, bool focused) {
  const AgentSession* session = app.selected_session();
  // The title is fitted to the outer width because it sits in the border, while the lines below
  // get the inner one.
  const std::string title = session ? title_of(*session, area.width) : "tokens";
  const Rect inner =
      draw_block(buffer, area, panel_block(Panel::Tokens, title, app.theme, focused));
  const AgentSession none;
  draw_paragraph(buffer, inner, token_lines(app, session ? *session : none, inner.width));
}

}  // namespace orvex::ui
