#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace orvex {

/// An unbounded queue between threads. Copies share the queue, which lives as long as any of
/// them, so a worker may outlive its receiver.
template <class Message>
class Channel {
 public:
  void send(Message message) const {
    const std::lock_guard lock(shared_->mutex);
    shared_->messages.push_back(std::move(message));
    shared_->sent.notify_all();
  }

  /// Every waiting message, oldest first, without blocking.
  std::vector<Message> drain() const {
    const std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->messages, {});
  }

  /// Blocks until a message is waiting. False when none came in time.
  bool wait_until(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->sent.wait_until(lock, deadline, [&] { return !shared_->messages.empty(); });
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable sent;
    std::vector<Message> messages;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace orvex
