#include "collector/chat_tail.h"

#include "base/numbers.h"

namespace orvex {
namespace {

constexpr std::size_t MAX_DEFERRED_BYTES = 64 << 10;

/// A message without a preview must not push an older one out, so only one that is sure to have
/// a preview can wait.
bool can_wait(std::string_view message) {
  if (message.empty() || message.size() > MAX_DEFERRED_BYTES) return false;
  const char first = message.front();
  return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
         (first >= '0' && first <= '9');
}

}  // namespace

void ChatTail::add(ChatRole role, std::string_view message) {
  const bool waits = can_wait(message);
  const std::string preview = waits ? "" : preview_(message);
  if (!waits && preview.empty()) return;
  Entry& entry = entries_[added_++ % entries_.size()];
  entry.role = role;
  entry.text = waits ? message : std::string_view(preview);
  entry.is_preview = !waits;
}

void ChatTail::flush_into(std::vector<ChatMessage>& messages) {
  for (std::size_t i = saturating_sub(added_, entries_.size()); i < added_; ++i) {
    const Entry entry = std::move(entries_[i % entries_.size()]);
    push_chat_message(messages, entry.role, entry.is_preview ? entry.text : preview_(entry.text));
  }
  added_ = 0;
}

}  // namespace orvex
