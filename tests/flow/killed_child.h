#pragma once
// A child process killed with SIGKILL at a moment the test picks, for the tests of what a killed
// app leaves in its files.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace durak::test {

struct KilledChild {
  bool ready = false; // the child said it was under way before it was killed
  int status = 0;     // how it ended, as waitpid tells it
};

// Forks a child that runs `work` and ends when it returns; once the child first calls the
// `ready` it is given, waits `delayMs` and kills it.
inline KilledChild KillAfterReady(int32_t delayMs,
                                  const std::function<void(const std::function<void()>&)>& work) {
  KilledChild killed;
  int ready[2];
  if (::pipe(ready) != 0) {
    ADD_FAILURE() << "no pipe";
    return killed;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "no fork";
    ::close(ready[0]);
    ::close(ready[1]);
    return killed;
  }
  if (child == 0) {
    ::close(ready[0]);
    bool said = false;
    work([&] {
      if (!said && ::write(ready[1], "x", 1) != 1) ::_exit(2);
      said = true;
    });
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  killed.ready = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  ::kill(child, SIGKILL);
  ::waitpid(child, &killed.status, 0);
  return killed;
}

} // namespace durak::test
