#pragma once
// A few threads behind a bounded queue, for work that must never hold up the threads answering
// polls and turns: logins, which wait about 0.1 s for their password hash (computed in a child
// process, server/store/password_helpers.h), and mail (a slow SMTP server). The threads run at
// the lowest priority (nice 19), so the request workers get nearly all of a busy machine's CPU.
// A full queue refuses new work instead of growing.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace durak::server {

class WorkPool {
public:
  WorkPool(int threads, std::size_t queue);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Queues `task`; false when the queue is full or the pool stopped.
  bool TryPost(std::function<void()> task);
  // Lets the running tasks finish, drops the queued ones and joins the threads; the number
  // dropped. Further posts are refused.
  std::size_t Stop();

private:
  void Run();

  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopped_ = false;
  std::vector<std::thread> threads_;
};

} // namespace durak::server
