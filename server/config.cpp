#include "server/config.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace durak::server {

namespace {

struct Flag {
  const char* name;
  const char* meaning;
};

constexpr Flag kFlags[] = {
    {"listen", "address and port to listen on (default 127.0.0.1:8080; port 0 picks a free one)"},
    {"database", "SQLite database file (default durak.sqlite), or a PostgreSQL address "
                 "postgresql://user:password@host:port/dbname"},
    {"secret-code-file", "file holding the client secret (or DURAK_SECRET_CODE); required"},
    {"game-name", "the game's name on this server (default durak)"},
    {"score-name", "the score table's name (default durak)"},
    {"min-version", "oldest app version allowed to log in, e.g. 0.1.0 (default 0: any)"},
    {"smtp", "SMTP server for e-mail, smtp://host:port or smtps://user:pass@host:port"},
    {"mail-from", "sender address of e-mails (default durak@localhost)"},
    {"outbox", "directory that receives e-mails as files when no SMTP is set (default outbox)"},
    {"avatars", "directory of avatar pictures (default avatars)"},
    {"web-root", "directory of the browser game (scripts/build-web), served at /play/"},
    {"public-url", "address of this server as players reach it, for links in e-mails"},
    {"bots", "level of the bot seats in games whose host chose none: normal or strong (default "
             "normal)"},
    {"lobby-wait", "seconds a waiting game waits for players before bots fill it (default 20)"},
    {"leave-after", "seconds without a poll after which a player counts as gone (default 15)"},
    {"keep-history", "days the turns of a finished game are kept (default 30)"},
    {"server-step-ms", "milliseconds after a turn begins before the server plays a due bot move "
                       "or round step (default 500)"},
    {"threads", "worker threads (default 4)"},
    {"rate-connection", "requests per second allowed per connection (default 20; 0 no limit)"},
    {"rate-address", "requests per second allowed per client address (default 50; 0 no limit)"},
    {"rate-account", "requests per second allowed per account (default 10; 0 no limit)"},
    {"idle-timeout", "seconds a connection may go without completing a request (default 60)"},
    {"connection-lifetime", "seconds after which a connection is closed after its next reply "
                            "(default 600)"},
    {"connections-per-address", "connections one client address may hold open (default 64; 0 "
                                "no cap)"},
    {"trusted-proxy", "load balancers whose X-Forwarded-For names the client, ADDRESS[,ADDRESS...] "
                      "(default none); only they may connect from those addresses"},
    {"hash-threads", "threads hashing passwords for logins and registrations (default 2)"},
    {"hash-queue", "logins and registrations waiting for those threads (default 32)"},
    {"logins-per-address", "logins and registrations one address may have in hashing at once "
                           "(default 4; 0 no cap)"},
    {"smtp-connect-timeout", "seconds to reach the SMTP server (default 10)"},
    {"smtp-timeout", "seconds for the whole of one mail (default 30)"},
    {"games-per-account", "waiting games one account may have open (default 3; 0 no cap)"},
    {"games-per-address", "waiting games one client address may have open (default 20; 0 no "
                          "cap)"},
    {"lobby-size", "waiting games in one lobby reply, friends' games first (default 30)"},
};

std::string EnvName(const std::string& flag) {
  std::string name = "DURAK_";
  for (char c : flag)
    name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

bool ParseInt(const std::string& text, int& out, int min, int max) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max) {
    return false;
  }
  out = value;
  return true;
}

bool ParseRate(const std::string& text, double& out) {
  try {
    std::size_t used = 0;
    double value = std::stod(text, &used);
    if (used != text.size() || !(value >= 0) || value > 1e6) return false;
    out = value;
    return true;
  } catch (...) {
    return false;
  }
}

bool ParseListen(const std::string& text, Config& config) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  int port = 0;
  if (!ParseInt(text.substr(colon + 1), port, 0, 65535)) return false;
  config.listenHost = host;
  config.listenPort = static_cast<uint16_t>(port);
  return true;
}

// The client secret is ASCII letters, digits and underscore; trailing line ends of the file are
// not part of it.
bool CleanSecret(std::string& secret) {
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' ||
                             secret.back() == ' ' || secret.back() == '\t')) {
    secret.pop_back();
  }
  if (secret.empty()) return false;
  for (char c : secret) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

} // namespace

std::string ConfigHelp() {
  std::ostringstream out;
  out << "Usage: durak-server [flags]\n\nThe game server of Durak. Each flag may also be given "
         "as an environment variable\nDURAK_<FLAG> (upper case, dashes as underscores); the "
         "command line wins.\n\n";
  for (const Flag& flag : kFlags) {
    std::string left = std::string("  --") + flag.name + "=VALUE";
    if (left.size() < 28) left.resize(28, ' ');
    out << left << ' ' << flag.meaning << '\n';
  }
  out << "  --help                     this text\n";
  out << "\nDURAK_SECRET_CODE may hold the client secret itself instead of a file.\n";
  return out.str();
}

ConfigResult ParseConfig(const std::vector<std::string>& args, const EnvLookup& env) {
  std::map<std::string, std::string> values;
  for (const Flag& flag : kFlags) {
    if (auto value = env(EnvName(flag.name))) values[flag.name] = *value;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") return {std::nullopt, ConfigHelp(), 0};
    if (!arg.starts_with("--")) return {std::nullopt, "unexpected argument: " + arg, 2};
    std::string name = arg.substr(2);
    std::string value;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return {std::nullopt, "flag --" + name + " needs a value", 2};
    }
    bool known = false;
    for (const Flag& flag : kFlags)
      known = known || name == flag.name;
    if (!known) return {std::nullopt, "unknown flag --" + name + " (see --help)", 2};
    values[name] = value;
  }

  Config config;
  auto bad = [](const std::string& name) {
    return ConfigResult{std::nullopt, "invalid value for --" + name, 2};
  };
  for (const auto& [name, value] : values) {
    if (name == "listen") {
      if (!ParseListen(value, config)) return bad(name);
    } else if (name == "database") {
      config.database = value;
    } else if (name == "game-name") {
      config.gameName = value;
    } else if (name == "score-name") {
      config.scoreName = value;
    } else if (name == "min-version") {
      config.minVersion = value;
    } else if (name == "smtp") {
      config.smtp = value;
    } else if (name == "mail-from") {
      config.mailFrom = value;
    } else if (name == "outbox") {
      config.outbox = value;
    } else if (name == "avatars") {
      config.avatars = value;
    } else if (name == "web-root") {
      config.webRoot = value;
    } else if (name == "public-url") {
      config.publicUrl = value;
      while (!config.publicUrl.empty() && config.publicUrl.back() == '/')
        config.publicUrl.pop_back();
    } else if (name == "bots") {
      if (value != "normal" && value != "strong") return bad(name);
      config.strongBots = value == "strong";
    } else if (name == "lobby-wait") {
      if (!ParseInt(value, config.lobbyWait, 1, 3600)) return bad(name);
    } else if (name == "leave-after") {
      if (!ParseInt(value, config.leaveAfter, 1, 3600)) return bad(name);
    } else if (name == "keep-history") {
      if (!ParseInt(value, config.keepHistory, 1, 36500)) return bad(name);
    } else if (name == "server-step-ms") {
      if (!ParseInt(value, config.serverStepMs, 0, 60000)) return bad(name);
    } else if (name == "threads") {
      if (!ParseInt(value, config.threads, 1, 256)) return bad(name);
    } else if (name == "rate-connection") {
      if (!ParseRate(value, config.rateConnection)) return bad(name);
    } else if (name == "rate-address") {
      if (!ParseRate(value, config.rateAddress)) return bad(name);
    } else if (name == "rate-account") {
      if (!ParseRate(value, config.rateAccount)) return bad(name);
    } else if (name == "idle-timeout") {
      if (!ParseInt(value, config.idleTimeout, 1, 3600)) return bad(name);
    } else if (name == "connection-lifetime") {
      if (!ParseInt(value, config.connectionLifetime, 1, 86400)) return bad(name);
    } else if (name == "connections-per-address") {
      if (!ParseInt(value, config.connectionsPerAddress, 0, 1000000)) return bad(name);
    } else if (name == "trusted-proxy") {
      std::optional<TrustedProxies> proxies = TrustedProxies::Parse(value);
      if (!proxies) return bad(name);
      config.trustedProxies = std::move(*proxies);
    } else if (name == "hash-threads") {
      if (!ParseInt(value, config.hashThreads, 1, 64)) return bad(name);
    } else if (name == "hash-queue") {
      if (!ParseInt(value, config.hashQueue, 1, 100000)) return bad(name);
    } else if (name == "logins-per-address") {
      if (!ParseInt(value, config.loginsPerAddress, 0, 100000)) return bad(name);
    } else if (name == "smtp-connect-timeout") {
      if (!ParseInt(value, config.smtpConnectTimeout, 1, 600)) return bad(name);
    } else if (name == "smtp-timeout") {
      if (!ParseInt(value, config.smtpTimeout, 1, 3600)) return bad(name);
    } else if (name == "games-per-account") {
      if (!ParseInt(value, config.gamesPerAccount, 0, 100000)) return bad(name);
    } else if (name == "games-per-address") {
      if (!ParseInt(value, config.gamesPerAddress, 0, 100000)) return bad(name);
    } else if (name == "lobby-size") {
      if (!ParseInt(value, config.lobbySize, 1, 10000)) return bad(name);
    }
  }

  if (auto it = values.find("secret-code-file"); it != values.end()) {
    std::ifstream in(it->second, std::ios::binary);
    if (!in) return {std::nullopt, "cannot read the secret code file", 2};
    std::ostringstream text;
    text << in.rdbuf();
    config.secretCode = text.str();
  } else if (auto direct = env("DURAK_SECRET_CODE")) {
    config.secretCode = *direct;
  } else {
    return {std::nullopt,
            "no client secret: give --secret-code-file or set DURAK_SECRET_CODE (see --help)", 2};
  }
  if (!CleanSecret(config.secretCode)) {
    return {std::nullopt, "the client secret must be letters, digits and underscore", 2};
  }
  return {std::move(config), {}, 0};
}

} // namespace durak::server
