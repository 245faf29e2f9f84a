#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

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

/// A job on a detached thread, one at a time, whose report is taken without blocking.
template <class Report>
class SingleJob {
 public:
  bool running() const { return running_; }

  /// Starts `job`, as `run_in_background` does, unless one runs.
  template <class Job>
  void start(Job job, const Report& on_failure) {
    if (std::exchange(running_, true)) return;
    run_in_background(reports_, std::move(job), on_failure);
  }

  /// The report of the job that has ended since the last call.
  std::optional<Report> take() {
    std::vector<Report> reports = reports_.drain();
    if (reports.empty()) return std::nullopt;
    running_ = false;
    return std::move(reports.back());
  }

  /// Waits at most `patience` for the job that runs to report.
  void wait(std::chrono::milliseconds patience) const {
    if (running_) reports_.wait_until(std::chrono::steady_clock::now() + patience);
  }

 private:
  Channel<Report> reports_;
  bool running_ = false;
};

}  // namespace orvex
