// A thread of a host, for the concurrency tests.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace keldarro::reliability {

// Runs `body` until the deadline or until it reports a problem; the problem
// stays with the thread's own string until the thread is joined.
class Worker {
 public:
  template <typename Body>
  Worker(const std::atomic<bool>& stop, Body body)
      : thread_([this, &stop, body]() mutable {
          while (!stop.load(std::memory_order_relaxed) && problem_.empty()) {
            problem_ = body();
            ++rounds_;
          }
        }) {}
  void join() { thread_.join(); }
  const std::string& problem() const { return problem_; }
  long rounds() const { return rounds_; }

 private:
  std::string problem_;
  long rounds_ = 0;
  std::thread thread_;
};

}  // namespace keldarro::reliability
