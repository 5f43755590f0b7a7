#pragma once
// Command-line configuration. Every flag --some-name can also come from the environment as
// DURAK_SOME_NAME; a flag on the command line wins over the environment.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/http/client_address.h"

namespace durak::server {

struct Config {
  std::string listenHost = "127.0.0.1";
  uint16_t listenPort = 8080;
  std::string database = "durak.sqlite";
  std::string secretCode; // from --secret-code-file or DURAK_SECRET_CODE; never logged
  std::string gameName = "durak";
  std::string scoreName = "durak";
  std::string minVersion = "0";
  std::string smtp; // smtp:// or smtps:// address; empty: mail goes to the outbox
  std::string mailFrom = "durak@localhost";
  std::string outbox = "outbox";
  std::string avatars = "avatars";
  std::string webRoot;     // the browser game's files, served at /play/; empty: not served
  std::string publicUrl;   // empty: http:// + the bound address, known once listening
  bool strongBots = false; // the level of bot seats when the host chose none
  int lobbyWait = 20;
  int leaveAfter = 15;
  int keepHistory = 30; // days a finished game's history is kept
  int serverStepMs = 500;
  int threads = 4;
  double rateConnection = 20;
  double rateAddress = 50;
  double rateAccount = 10;
  int idleTimeout = 60;           // seconds
  int connectionLifetime = 600;   // seconds
  int connectionsPerAddress = 64; // 0: no cap
  TrustedProxies trustedProxies;  // none: every peer is its own client
  int hashThreads = 2;
  int hashQueue = 32;
  int loginsPerAddress = 4;    // logins and registrations queued or hashing at once; 0: no cap
  int smtpConnectTimeout = 10; // seconds
  int smtpTimeout = 30;        // seconds, for the whole mail
  int gamesPerAccount = 3;     // waiting games; 0: no cap
  int gamesPerAddress = 20;    // waiting games; 0: no cap
  int lobbySize = 30;          // games in one lobby reply
};

struct ConfigResult {
  std::optional<Config> config; // nullopt: do not start
  std::string message;          // help text, or the reason for refusing
  int exitCode = 0;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

ConfigResult ParseConfig(const std::vector<std::string>& args, const EnvLookup& env);

// The usage text that --help prints.
std::string ConfigHelp();

} // namespace durak::server
