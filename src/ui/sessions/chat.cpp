/*
 * Draws the tail of a session's chat under a heading that counts the whole of it, one line per
 * message, cut to the width.
 */
#include <fmt/core.h>

#include "base/width.h"
#include "ui/messages.h"
#include "ui/sessions/panes.h"

namespace orvex::ui {

void draw_chat_pane(Buffer& buffer, const App& app, const AgentSession& session, Rect area) {
  const Theme& theme = app.theme;
  const std::span<const ChatMessage> messages = session.chat_messages;
  std::vector<Line> lines = {
      {{fmt::format(" {} ({})", tr(app, "detail.chat"), messages.size()), bold(theme.title)}}};
  // The heading takes one row. The cap by size is needed because last() must not be asked for more
  // than there is: 10 messages in 5 rows show the last 4.
  const auto count = std::min<std::size_t>(messages.size(), area.below(1).height);
  for (const ChatMessage& message : messages.last(count)) {
    lines.push_back({message.role == ChatRole::User ? Span{" U ", plain(theme.key)}
                                                    : Span{" A ", plain(theme.ok)},
                     {truncate_to_width(message.text, area.width - 6), plain(theme.fg)}});
  }
  draw_paragraph(buffer, area, lines);
}

}  // namespace orvex::ui
