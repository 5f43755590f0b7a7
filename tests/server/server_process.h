#pragma once
// The real durak-server binary on 127.0.0.1 with its own temporary directory (database, secret
// file, outbox), and a small blocking HTTP client to talk to it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sqlite3.h>

extern char** environ;

namespace durak::server::testing {

inline constexpr const char* kSecret = "Test_secret_0123456789abcdefghijklmno";

using Fields = std::vector<std::pair<std::string, std::string>>;

inline std::string Encode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

inline std::string FormBody(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += Encode(name) + "=" + Encode(value);
  }
  return body;
}

struct HttpResult {
  int status = 0; // 0: no answer
  std::string body;
  std::string contentType;
  std::string setCookie;  // the first Set-Cookie header's name=value
  std::string answeredBy; // the X-Durak-Server header: which server a proxy passed it to
};

// One keep-alive connection. Its Boost.Beast exchange is compiled once, in server_process.cpp,
// rather than in every test that talks to the server.
class Client {
public:
  // From the address `from`: any of 127.0.0.0/8 reaches 127.0.0.1, so that tests can be
  // several clients.
  explicit Client(uint16_t port, const std::string& from = "127.0.0.1");
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Connected() const { return connected_; }
  // How long one Send may take before it counts as no answer.
  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

  HttpResult Send(const std::string& method, const std::string& target, const std::string& body,
                  const std::string& contentType = "application/x-www-form-urlencoded");

  HttpResult Post(const std::string& path, const Fields& fields) {
    return Send("POST", path, FormBody(fields));
  }
  HttpResult Get(const std::string& target) { return Send("GET", target, ""); }

  std::string cookie;       // sent as the Cookie header when set
  std::string forwardedFor; // sent as the X-Forwarded-For header when set

private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  bool connected_ = false;
  std::chrono::milliseconds timeout_ = std::chrono::seconds(20);
};

// The PostgreSQL the suite started for itself (tests/server/postgres-test-server), when the test
// runs against PostgreSQL: DURAK_TEST_POSTGRES_STATE names its state file. Each server gets a
// database of its own there, dropped with it.
class TestPostgres {
public:
  static bool Wanted() { return std::getenv("DURAK_TEST_POSTGRES_STATE") != nullptr; }

  TestPostgres() {
    std::ifstream state(std::getenv("DURAK_TEST_POSTGRES_STATE"));
    for (std::string line; std::getline(state, line);) {
      if (line.starts_with("url=")) admin_ = line.substr(4);
    }
    static int made = 0;
    name_ = "durak_test_" + std::to_string(getpid()) + "_" + std::to_string(made++);
    Psql("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    Psql("CREATE DATABASE " + name_);
    url_ = admin_;
    url_.replace(url_.find("/postgres?"), std::string_view("/postgres").size(), "/" + name_);
  }
  ~TestPostgres() { Psql("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)"); }
  TestPostgres(const TestPostgres&) = delete;
  TestPostgres& operator=(const TestPostgres&) = delete;

  const std::string& Url() const { return url_; }
  // The first column of every row `sql` gives in this database; nullopt when it fails.
  std::optional<std::vector<std::string>> Query(const std::string& sql,
                                                const std::filesystem::path& scratch) const {
    std::ofstream(scratch) << sql << ";\n";
    const std::string command =
        "psql -XAtq -v ON_ERROR_STOP=1 '" + url_ + "' -f '" + scratch.string() + "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return std::nullopt;
    std::vector<std::string> rows;
    char line[4096];
    while (std::fgets(line, sizeof line, out)) {
      std::string row(line);
      if (!row.empty() && row.back() == '\n') row.pop_back();
      rows.push_back(row);
    }
    if (pclose(out) != 0) return std::nullopt;
    return rows;
  }

  // Keeps every connection to the database out (cutting those there), or lets them in again.
  void LetIn(bool allowed) const {
    Psql("ALTER DATABASE " + name_ + " ALLOW_CONNECTIONS " + (allowed ? "true" : "false"));
    if (!allowed) {
      Psql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $n$" + name_ +
           "$n$");
    }
  }

private:
  // Names and statements here are made of letters, digits and underscores only.
  void Psql(const std::string& sql) const {
    const std::string command = "psql -XAtq '" + admin_ + "' -c '" + sql + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", sql.c_str());
  }

  std::string admin_, name_, url_;
};

class ServerProcess {
public:
  // A fresh directory; Start() may be called again after Kill() or Terminate() on the same one.
  ServerProcess() : ServerProcess(std::string()) {}
  // With `database`, a server on that database, as several servers share one PostgreSQL
  // database (Query is then for the server whose database it is).
  explicit ServerProcess(std::string database) : shared_(std::move(database)) {
    char pattern[] = "/tmp/durak-server-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ / "secret") << kSecret << "\n";
    if (shared_.empty() && TestPostgres::Wanted()) postgres_.emplace();
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  const std::filesystem::path& Dir() const { return dir_; }
  // What the server is given as --database: its SQLite file, or its PostgreSQL database.
  std::string Database() const {
    if (!shared_.empty()) return shared_;
    return postgres_ ? postgres_->Url() : (dir_ / "db.sqlite").string();
  }
  // The first column of every row `sql` gives, on a connection of its own to the server's
  // database; nullopt when it fails.
  std::optional<std::vector<std::string>> Query(const std::string& sql) const {
    if (postgres_) return postgres_->Query(sql, dir_ / "query.sql");
    sqlite3* db = nullptr;
    std::optional<std::vector<std::string>> rows;
    if (sqlite3_open(Database().c_str(), &db) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 1000);
      rows.emplace();
      // Statement after statement, as the text has them.
      for (const char* next = sql.c_str(); rows && *next;) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, next, -1, &stmt, &next) != SQLITE_OK) {
          rows.reset();
        } else if (stmt) {
          int rc;
          while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
          }
          if (rc != SQLITE_DONE) rows.reset();
        }
        sqlite3_finalize(stmt);
      }
    }
    sqlite3_close(db);
    return rows;
  }
  // The number the query's first row gives; -1 when there is none.
  int64_t Number(const std::string& sql) const {
    const auto rows = Query(sql);
    return rows && !rows->empty() && !rows->front().empty() ? std::stoll(rows->front()) : -1;
  }
  uint16_t Port() const { return port_; }
  pid_t Pid() const { return pid_; }

  // Starts the binary with the standard flags plus `extra`; false when no "listening on" line
  // came within ten seconds.
  // Bots and round steps come at a test's pace, not a player's.
  bool Start(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {DURAK_SERVER_BINARY,
                                     "--listen=127.0.0.1:0",
                                     "--database=" + Database(),
                                     "--secret-code-file=" + (dir_ / "secret").string(),
                                     "--outbox=" + (dir_ / "outbox").string(),
                                     "--avatars=" + (dir_ / "avatars").string(),
                                     "--threads=2",
                                     "--server-step-ms=50"};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string log = (dir_ / "stderr.log").string();
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      pid_ = -1;
      return false;
    }
    // Read the first line; a server that does not start closes the pipe and ends the read.
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
      line += c;
    close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (!line.starts_with(prefix)) return false;
    port_ = static_cast<uint16_t>(std::stoi(line.substr(prefix.size())));
    return true;
  }

  // Sends `signal` and waits up to `wait` for the exit; the exit status, or nullopt if it hung.
  std::optional<int> Stop(int signal, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    if (pid_ <= 0) return std::nullopt;
    kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  std::string Log() const {
    std::ifstream in(dir_ / "stderr.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The outbox's mails, oldest first.
  std::vector<std::string> Mails() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "outbox", ec)) {
      if (entry.path().extension() == ".eml") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> mails;
    for (const auto& file : files) {
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      mails.push_back(text.str());
    }
    return mails;
  }

private:
  std::filesystem::path dir_;
  std::string shared_;
  std::optional<TestPostgres> postgres_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

} // namespace durak::server::testing
