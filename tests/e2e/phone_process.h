#pragma once
// A phone of an online game in a process of its own: the e2e_phone program (phone_process.cpp)
// builds the app's screen with its own preference and credential files in a temporary
// directory, talks to the real durak-server, pumps its loop all the time, and carries out one
// command at a time from the test, only through presses and taps on its screen.
//
// The conversation is one line each way. The test writes "<seconds> <command> <arguments>"; the
// phone answers "@@ ok <fields>" or "@@ fail <why>", fields form-encoded (a=1&b=x%20y). Anything
// else the phone prints goes to its log file. A phone that does not answer within its seconds
// (and a margin) is killed, and every failure carries the last lines of its log, so a phone
// that dies or hangs fails the test and never stalls it. DURAK_KEEP_PHONES=1 keeps the phones'
// directories (logs and stores) for a look afterwards.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace durak::e2e {

// Form encoding of the reply fields, both ways.
inline std::string FieldEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == ',' || c == ':') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

inline std::string FieldDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

inline std::map<std::string, std::string> ParseFields(std::string_view text) {
  std::map<std::string, std::string> fields;
  while (!text.empty()) {
    const size_t end = text.find('&');
    const std::string_view pair = text.substr(0, end);
    const size_t eq = pair.find('=');
    if (eq != std::string_view::npos)
      fields[FieldDecode(pair.substr(0, eq))] = FieldDecode(pair.substr(eq + 1));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return fields;
}

// A list sent as one field: items joined by the unit separator, which no text of the app holds.
inline constexpr char kListSeparator = '\x1f';
inline std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  while (true) {
    const size_t end = text.find(kListSeparator);
    items.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return items;
}

struct PhoneReply {
  bool ok = false;
  // The reply's fields; on a failure the reason and the phone's last log lines in `why`.
  std::map<std::string, std::string> fields;
  std::string why;

  std::string operator[](const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
  }
  std::vector<std::string> List(const std::string& name) const { return SplitList((*this)[name]); }
};

class PhoneProcess {
public:
  // Time a phone may take beyond a command's own seconds before it counts as hung: a frame of a
  // loaded sanitizer build, the start of the program.
  static constexpr double kMargin = 8;
  double margin = kMargin;

  struct Start {
    uint16_t port = 0;
    std::string model;
    uint64_t seed = 1;
    std::string locale = "ru_RU.UTF-8";
    // How many times as fast as the wall clock the phone's clock runs.
    double speed = 8;
    // The directory of an earlier phone, whose stores this one starts with: the same phone
    // switched on again. Empty: a new phone with a new directory, removed at the end.
    std::filesystem::path dir = {};
  };

  explicit PhoneProcess(const Start& start) : name_(start.model) {
    // A command written to a phone that has died fails the write instead of ending the test.
    signal(SIGPIPE, SIG_IGN);
    char pattern[] = "/tmp/durak-phone-XXXXXX";
    ownsDir_ = start.dir.empty();
    if (!ownsDir_) {
      dir_ = start.dir;
    } else if (const char* made = mkdtemp(pattern)) {
      dir_ = made;
    }
    if (dir_.empty()) {
      error_ = "no temporary directory";
      return;
    }
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    std::vector<std::string> args = {DURAK_PHONE_BINARY,
                                     "--port=" + std::to_string(start.port),
                                     "--dir=" + dir_.string(),
                                     "--model=" + start.model,
                                     "--seed=" + std::to_string(start.seed),
                                     "--locale=" + start.locale,
                                     "--speed=" + std::to_string(start.speed)};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string log = LogPath().string();
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
      close(in[1]);
      close(out[0]);
      pid_ = -1;
      error_ = "cannot start " + std::string(DURAK_PHONE_BINARY);
      return;
    }
    toChild_ = in[1];
    fromChild_ = out[0];
  }

  ~PhoneProcess() {
    if (pid_ > 0) {
      if (!Quit(std::chrono::seconds(5))) Kill();
    }
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
    std::error_code ec;
    if (ownsDir_ && !dir_.empty() && !std::getenv("DURAK_KEEP_PHONES"))
      std::filesystem::remove_all(dir_, ec);
  }

  PhoneProcess(const PhoneProcess&) = delete;
  PhoneProcess& operator=(const PhoneProcess&) = delete;

  const std::string& Name() const { return name_; }
  pid_t Pid() const { return pid_; }
  const std::filesystem::path& Dir() const { return dir_; }
  std::filesystem::path LogPath() const { return dir_ / "phone.log"; }

  // Sends one command; the phone has `seconds` to carry it out. One command at a time.
  void Send(const std::string& command, double seconds = 10) {
    sent_ = command;
    deadline_ = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(seconds + margin));
    std::ostringstream line;
    line << seconds << ' ' << command << '\n';
    const std::string text = line.str();
    if (toChild_ < 0) {
      pending_ = "the phone takes no commands";
    } else if (write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      // A phone that is gone has closed its end of the pipe.
      pending_ = "the phone died (" + Reap() + ")";
    } else {
      pending_.reset();
    }
  }

  // The answer to the command sent last.
  PhoneReply Await() {
    PhoneReply reply;
    if (pending_) return Failure(*pending_);
    if (!error_.empty()) return Failure(error_);
    while (true) {
      const size_t newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        if (!line.starts_with("@@ ")) continue;
        line.erase(0, 3);
        if (line.starts_with("ok")) {
          reply.ok = true;
          reply.fields = ParseFields(line.size() > 3 ? std::string_view(line).substr(3) : "");
          return reply;
        }
        return Failure(line.starts_with("fail ") ? line.substr(5) : line);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        Kill();
        return Failure("no answer in time: the phone hung and was killed");
      }
      pollfd wait{fromChild_, POLLIN, 0};
      const int ready = poll(&wait, 1, static_cast<int>(std::min<int64_t>(left.count(), 200)));
      if (ready < 0 && errno != EINTR) return Failure("poll failed");
      if (ready <= 0) continue;
      char chunk[4096];
      const ssize_t got = read(fromChild_, chunk, sizeof chunk);
      if (got <= 0) {
        std::string status = Reap();
        return Failure("the phone died (" + status + ")");
      }
      buffer_.append(chunk, static_cast<size_t>(got));
    }
  }

  PhoneReply Do(const std::string& command, double seconds = 10) {
    Send(command, seconds);
    return Await();
  }

  // Asks the phone to end and waits for it; true when it ended by itself with status 0 within
  // `wait` (a sanitizer's report ends it otherwise).
  bool Quit(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    if (pid_ <= 0) return exitStatus_ == 0;
    Send("quit", 1);
    if (toChild_ >= 0) {
      close(toChild_);
      toChild_ = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exitStatus_ = status;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      usleep(20 * 1000);
    }
    return false;
  }

  std::string LogTail(size_t lines = 25) const {
    std::ifstream in(LogPath());
    std::deque<std::string> last;
    std::string line;
    while (std::getline(in, line)) {
      last.push_back(line);
      if (last.size() > lines) last.pop_front();
    }
    std::string text;
    for (const std::string& kept : last)
      text += "  | " + kept + "\n";
    return text;
  }

private:
  PhoneReply Failure(const std::string& why) const {
    PhoneReply reply;
    reply.why =
        name_ + ": \"" + sent_ + "\": " + why + "\n" + name_ + "'s last log lines:\n" + LogTail();
    return reply;
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    exitStatus_ = status;
  }

  // The phone closed its end: wait briefly for its exit and tell how it ended.
  std::string Reap() {
    if (pid_ <= 0) return "gone";
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
      ended = waitpid(pid_, &status, WNOHANG) == pid_;
      if (!ended) usleep(20 * 1000);
    }
    if (!ended) {
      Kill();
      return "closed its output and was killed";
    }
    pid_ = -1;
    exitStatus_ = status;
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }

  std::string name_;
  std::filesystem::path dir_;
  bool ownsDir_ = true;
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffer_;
  std::string sent_;
  std::optional<std::string> pending_;
  std::string error_;
  std::chrono::steady_clock::time_point deadline_{};
  int exitStatus_ = -1;
};

} // namespace durak::e2e
