/*
 * Starts a program with its three standard streams on pipes, feeds it the input while collecting
 * both outputs, then reaps it and turns its wait status into one number. Once the child is
 * spawned, the parent closes its copies of the child's ends, because a stream reaches end of file
 * only when no write end is left open. One poll loop then moves the data, with -1 marking a
 * descriptor that is closed, and ends when all three are. The wait comes last, so a child with
 * much to print can finish first.
 */
#include "tools/run_program.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

extern char** environ;

namespace durak::testing {

namespace {

// Close-on-exec keeps these descriptors out of the child; the copies dup2 makes on 0, 1 and 2 lose
// the flag and stay.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  bool Ok() const { return read >= 0; }
};

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

} // namespace

ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& args,
                      std::string_view input) {
  // A program that rejects its command line exits without reading its input; the write end
  // must then fail with EPIPE rather than kill the test.
  std::signal(SIGPIPE, SIG_IGN);
  Pipe in, out, err;
  ProgramRun run;
  if (!in.Ok() || !out.Ok() || !err.Ok()) {
    run.err = "cannot create pipes";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CloseFd(in.read);
  CloseFd(out.write);
  CloseFd(err.write);
  if (spawned != 0) {
    CloseFd(in.write);
    CloseFd(out.read);
    CloseFd(err.read);
    run.err = "cannot start " + path;
    return run;
  }

  // Poll promises only some room in the pipe. Without this flag, a write larger than that room
  // would block and stop the reading.
  fcntl(in.write, F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (input.empty()) CloseFd(in.write);
  // Writing and reading at once, so neither side can block on a full pipe.
  while (in.write >= 0 || out.read >= 0 || err.read >= 0) {
    // Poll skips negative descriptors and sets their revents to 0, so closed streams can stay in
    // the array.
    pollfd fds[3] = {{in.write, POLLOUT, 0}, {out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event counts, not just POLLOUT: when the child has closed its input, the write fails
    // with EPIPE and this end gets closed.
    if (in.write >= 0 && fds[0].revents != 0) {
      const ssize_t n = write(in.write, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        CloseFd(in.write);
      }
    }
    for (auto [index, fd, text] : {std::tuple{1, &out.read, &run.out}, {2, &err.read, &run.err}}) {
      if (*fd < 0 || fds[index].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(*fd, buffer, sizeof buffer);
      if (n > 0) {
        text->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        CloseFd(*fd);
      }
    }
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
  return run;
}

} // namespace durak::testing
