#pragma once

#include <functional>
#include <utility>

#include "base/channel.h"

namespace orvex {

/// Runs `work` on a detached thread. False when no thread could be started.
bool start_detached(std::function<void()> work);

/// Runs `job` on a detached thread and sends exactly one message: the job's result, or
/// `on_failure` when the job throws or cannot start. The job must own everything it uses.
template <class Message, class Job>
void run_in_background(const Channel<Message>& channel, Job job, const Message& on_failure) {
  const bool started = start_detached([channel, job = std::move(job), on_failure] {
    try {
      channel.send(job());
    } catch (...) {
      channel.send(on_failure);
    }
  });
  if (!started) channel.send(on_failure);
}

}  // namespace orvex
