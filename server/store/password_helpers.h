#pragma once
// Password hashing in child processes of the server's own binary. Each Argon2id hash maps,
// fills and unmaps 64 MB; inside the server's process that holds the process's memory-map lock,
// and a low-priority hashing thread preempted while holding it stalls every request worker whose
// allocator needs the lock, for tens of milliseconds. A child has a memory map of its own, so
// the workers only ever wait for the CPU. The children run at the lowest priority; one that dies
// or hangs is replaced by a fresh one.

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace durak::server {

// The argument that starts the server's binary as a hashing child (reading its requests on
// standard input, answering on standard output).
inline constexpr std::string_view kPasswordHelperFlag = "--password-helper";

// The child's loop; the process's exit code. Ends when the server closes its end.
int RunPasswordHelper();

class PasswordHelpers {
public:
  // Up to `count` children of `executable`, started when first needed; a caller finding all of
  // them busy waits for one.
  PasswordHelpers(std::string executable, int count);
  ~PasswordHelpers();
  PasswordHelpers(const PasswordHelpers&) = delete;
  PasswordHelpers& operator=(const PasswordHelpers&) = delete;

  // As HashPassword and VerifyPassword (server/store/secrets.h); a child that cannot be reached
  // counts as a failed hash and as a password that does not match.
  std::optional<std::string> Hash(std::string_view password);
  bool Verify(std::string_view hash, std::string_view password);

private:
  struct Child {
    pid_t pid = -1;
    int fd = -1;
  };
  enum class Outcome { Answered, Lost, Hung };

  std::optional<std::string> Ask(char op, std::string_view password, std::string_view hash);
  Outcome Exchange(Child& child, const std::string& request, std::string& answer);
  bool Spawn(Child& child);
  static void Reap(Child& child);

  std::string executable_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<Child> idle_;
};

} // namespace durak::server
