#include "server/store/password_helpers.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "server/log.h"
#include "server/store/secrets.h"

namespace durak::server {

namespace {

// A request is an operation ('H': hash the password, 'V': verify it against the hash) and two
// texts; an answer is one text (the hash, empty when hashing failed; "1" or "0" for a match).
// Each text goes as a 32-bit length and its bytes.
constexpr char kHash = 'H';
constexpr char kVerify = 'V';
// Far above any password or hash the handlers pass on; anything longer is a broken stream.
constexpr uint32_t kMaxText = 64 * 1024;
// A hash takes about 0.1 s of CPU, but at the lowest priority on a machine busy with other work
// it can take many seconds; a child still silent after this is taken for hung.
constexpr std::chrono::seconds kAnswerTimeout{60};

void PutText(std::string& out, std::string_view text) {
  const auto size = static_cast<uint32_t>(text.size());
  out.append(reinterpret_cast<const char*>(&size), sizeof size);
  out.append(text);
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Blocking reads for the child, which has nothing else to do.
bool ReadAll(int fd, void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool ReadText(int fd, std::string& text) {
  uint32_t size = 0;
  if (!ReadAll(fd, &size, sizeof size) || size > kMaxText) return false;
  text.resize(size);
  return ReadAll(fd, text.data(), size);
}

} // namespace

int RunPasswordHelper() {
  // Gone with the server, even when it is killed in the middle of a hash.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The stand-in hash for unknown addresses is made first, at the server's own priority, as the
  // server makes its own at start-up: on a busy machine the lowest priority could hold the first
  // login for seconds.
  if (!SecretsInit()) return 1;
  setpriority(PRIO_PROCESS, 0, 19);
  for (;;) {
    char op = 0;
    std::string password;
    std::string hash;
    if (!ReadAll(STDIN_FILENO, &op, 1)) return 0; // the server closed its end
    if (!ReadText(STDIN_FILENO, password) || !ReadText(STDIN_FILENO, hash)) return 1;
    std::string answer;
    if (op == kHash) {
      PutText(answer, HashPassword(password).value_or(""));
    } else if (op == kVerify) {
      PutText(answer, VerifyPassword(hash, password) ? "1" : "0");
    } else {
      return 1;
    }
    if (!SendAll(STDOUT_FILENO, answer)) return 0;
  }
}

PasswordHelpers::PasswordHelpers(std::string executable, int count)
    : executable_(std::move(executable)) {
  // Started now, so that the first login does not wait for a child to come up; one that fails
  // to start is tried again when it is needed.
  idle_.resize(static_cast<std::size_t>(std::max(count, 1)));
  for (Child& child : idle_)
    Spawn(child);
}

PasswordHelpers::~PasswordHelpers() {
  std::lock_guard lock(mutex_);
  for (Child& child : idle_)
    Reap(child);
}

std::optional<std::string> PasswordHelpers::Hash(std::string_view password) {
  auto hash = Ask(kHash, password, "");
  if (!hash || hash->empty()) return std::nullopt;
  return hash;
}

bool PasswordHelpers::Verify(std::string_view hash, std::string_view password) {
  return Ask(kVerify, password, hash) == "1";
}

std::optional<std::string> PasswordHelpers::Ask(char op, std::string_view password,
                                                std::string_view hash) {
  if (password.size() > kMaxText || hash.size() > kMaxText) return std::nullopt;
  std::string request(1, op);
  PutText(request, password);
  PutText(request, hash);

  Child child;
  {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty(); });
    child = idle_.back();
    idle_.pop_back();
  }
  std::optional<std::string> answer;
  // A child that died is replaced and asked again, once; a hung one is not waited for twice.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (child.fd < 0 && !Spawn(child)) break;
    std::string text;
    const Outcome outcome = Exchange(child, request, text);
    if (outcome == Outcome::Answered) {
      answer = std::move(text);
      break;
    }
    LogEvent("password_helper_replaced",
             {{"reason", outcome == Outcome::Hung ? "no answer" : "gone"},
              {"pid", std::to_string(child.pid)}});
    Reap(child);
    if (outcome == Outcome::Hung) break;
  }
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(child);
  }
  returned_.notify_one();
  return answer;
}

PasswordHelpers::Outcome PasswordHelpers::Exchange(Child& child, const std::string& request,
                                                   std::string& answer) {
  if (!SendAll(child.fd, request)) return Outcome::Lost;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  std::string got;
  uint32_t size = 0;
  auto complete = [&got, &size] {
    if (got.size() < sizeof size) return false;
    std::memcpy(&size, got.data(), sizeof size);
    return got.size() >= sizeof size + size;
  };
  while (!complete()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Outcome::Hung;
    pollfd ready{child.fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()) + 1);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return Outcome::Lost;
    if (polled == 0) continue;
    char buffer[512];
    const ssize_t n = recv(child.fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Outcome::Lost;
    got.append(buffer, static_cast<std::size_t>(n));
    if (got.size() > sizeof(uint32_t) + kMaxText) return Outcome::Lost;
  }
  // One request, one answer: anything after it means the stream is out of step.
  if (got.size() != sizeof size + size) return Outcome::Lost;
  answer = got.substr(sizeof size);
  return Outcome::Answered;
}

bool PasswordHelpers::Spawn(Child& child) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    LogEvent("password_helper_failed", {{"reason", "socketpair"}, {"error", strerror(errno)}});
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  // Nothing of the server's (listening socket, connections, database) reaches the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::string flag(kPasswordHelperFlag);
  char* argv[] = {executable_.data(), flag.data(), nullptr};
  char* envp[] = {nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, executable_.c_str(), &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (failed != 0) {
    close(ends[0]);
    LogEvent("password_helper_failed", {{"reason", "spawn"}, {"error", strerror(failed)}});
    return false;
  }
  child = {pid, ends[0]};
  return true;
}

void PasswordHelpers::Reap(Child& child) {
  if (child.fd >= 0) close(child.fd);
  if (child.pid > 0) {
    kill(child.pid, SIGKILL);
    while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  child = {};
}

} // namespace durak::server
