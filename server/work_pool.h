#pragma once
// A few threads behind a bounded queue, for work that must never hold up the threads answering
// polls and turns: logins, which wait about 0.1 s for their password hash, and mail (a slow SMTP
// server). A full queue refuses new work instead of growing. The threads themselves mostly wait:
// the hash is computed at the lowest priority in a child process (server/store/password_helpers.h),
// so they run at the workers' priority and never hold the database's lock at a low one.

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
