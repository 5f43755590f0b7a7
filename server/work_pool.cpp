/*
 * Runs posted tasks on a fixed set of threads that share one queue, guarded by mutex_ together
 * with stopped_. TryPost adds a task and wakes one thread; Stop sets the flag, empties the queue
 * and joins, and a second call finds nothing left and returns 0.
 */
#include "server/work_pool.h"

#include <algorithm>

namespace durak::server {

WorkPool::WorkPool(int threads, std::size_t queue) : capacity_(queue) {
  for (int i = 0; i < std::max(threads, 1); ++i)
    threads_.emplace_back([this] { Run(); });
}

WorkPool::~WorkPool() {
  Stop();
}

bool WorkPool::TryPost(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_ || queue_.size() >= capacity_) return false;
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
  return true;
}

std::size_t WorkPool::Stop() {
  // Swapped out so that the dropped tasks are destroyed without the lock held.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    dropped.swap(queue_);
  }
  ready_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  return dropped.size();
}

void WorkPool::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
      if (stopped_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs outside the lock, so other threads can take tasks and post meanwhile.
    task();
  }
}

} // namespace durak::server
