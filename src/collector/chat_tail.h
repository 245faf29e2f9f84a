#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/session.h"

namespace orvex {

/// The newest messages of a conversation. Making a preview costs more than parsing its line, so
/// it is put off until the end of a pass, by when most messages have dropped out.
class ChatTail {
 public:
  /// Turns a message into one clean line, never empty when that starts with a letter or digit.
  using Preview = std::string (*)(std::string_view message);

  explicit ChatTail(Preview preview) : preview_(preview) {}

  void add(ChatRole role, std::string_view message);
  /// Pushes the previews of what was added since the last call.
  void flush_into(std::vector<ChatMessage>& messages);

 private:
  struct Entry {
    ChatRole role = ChatRole::User;
    std::string text;
    bool is_preview = false;
  };

  Preview preview_;
  /// A ring, in which the next entry goes to `added_` modulo its size.
  std::array<Entry, MAX_CHAT_MESSAGES> entries_;
  std::size_t added_ = 0;
};

}  // namespace orvex
