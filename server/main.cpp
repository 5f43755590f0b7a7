// durak-server: the game server the app's online mode talks to.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "server/api/account_api.h"
#include "server/api/game_api.h"
#include "server/api/housekeeping.h"
#include "server/api/request_account.h"
#include "server/api/score_api.h"
#include "server/api/social_api.h"
#include "server/config.h"
#include "server/http/http_server.h"
#include "server/log.h"
#include "server/mail/queued_mailer.h"
#include "server/store/open_store.h"
#include "server/store/password_helpers.h"
#include "server/store/secrets.h"
#include "server/web/cabinet.h"
#include "server/web/play_files.h"

using namespace durak::server;

namespace {

// Avatar pictures: "image/users/av<id>.png", from the avatar directory.
Reply Avatar(const Config& config, const Request& r) {
  std::string_view name = r.path;
  name.remove_prefix(std::string_view("image/users/").size());
  if (!name.starts_with("av") || !name.ends_with(".png")) return Reply::Code("not found", 404);
  const std::string_view digits = name.substr(2, name.size() - 6);
  if (digits.empty() || digits.size() > 18 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return Reply::Code("not found", 404);
  }
  std::ifstream in(std::filesystem::path(config.avatars) / std::string(name), std::ios::binary);
  if (!in) return Reply::Code("not found", 404);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return {200, bytes.str(), "image/png"};
}

} // namespace

int main(int argc, char** argv) {
  // The server starts its own binary this way for the password hashes (not for operators).
  if (argc == 2 && argv[1] == kPasswordHelperFlag) return RunPasswordHelper();
  std::vector<std::string> args(argv + 1, argv + argc);
  ConfigResult parsed =
      ParseConfig(args, [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
      });
  if (!parsed.config) {
    (parsed.exitCode == 0 ? std::cout : std::cerr)
        << parsed.message << (parsed.message.ends_with('\n') ? "" : "\n");
    return parsed.exitCode;
  }
  Config config = std::move(*parsed.config);
  // Nothing below should ever see the environment's copy of the secret again.
  unsetenv("DURAK_SECRET_CODE");

  if (!SecretsInit()) {
    LogEvent("start_failed", {{"reason", "libsodium could not be initialised"}});
    return 1;
  }

  std::string error;
  // Every worker, the password hashers, the ticker (two while it holds a game it reads again),
  // the listener's reads and housekeeping may each hold a connection.
  const int connections = config.threads + config.hashThreads + 4;
  std::unique_ptr<Store> store = OpenStore(config.database, connections, true, error);
  if (!store) {
    LogEvent(
        "start_failed",
        {{"reason", "database"}, {"database", ShownDatabase(config.database)}, {"error", error}});
    return 1;
  }

  // A file in the outbox is written in no time; SMTP goes through a queue of its own, so a slow
  // mail server holds up no request.
  constexpr int kMailThreads = 2;
  constexpr std::size_t kMailQueue = 256;
  std::unique_ptr<Mailer> mailer =
      config.smtp.empty()
          ? MakeOutboxMailer(config.outbox, config.mailFrom)
          : MakeQueuedMailer(MakeSmtpMailer(config.smtp, config.mailFrom, config.smtpConnectTimeout,
                                            config.smtpTimeout),
                             kMailThreads, kMailQueue);

  HttpOptions options;
  options.host = config.listenHost;
  options.port = config.listenPort;
  options.threads = config.threads;
  options.perConnection = {config.rateConnection, config.rateConnection * 2};
  options.perAddress = {config.rateAddress, config.rateAddress * 2};
  options.perAccount = {config.rateAccount, config.rateAccount * 3};
  options.accountOf = [&store, &config](const Request& r) {
    return RequestAccount(*store, config.secretCode, r);
  };
  options.idleTimeout = std::chrono::seconds(config.idleTimeout);
  options.connectionLifetime = std::chrono::seconds(config.connectionLifetime);
  options.connectionsPerAddress = config.connectionsPerAddress;
  options.trustedProxies = config.trustedProxies;
  options.hashThreads = config.hashThreads;
  options.hashQueue = static_cast<std::size_t>(config.hashQueue);
  options.hashingPerAddress = config.loginsPerAddress;
  options.largeBodyPaths = {kCabinetPath};
  options.largeBodyLimit = kCabinetBodyLimit;

  // One child per hashing thread, so a login never waits for a free child.
  PasswordHelpers passwords("/proc/self/exe", config.hashThreads);
  Router router(config.secretCode);
  ApiContext context{*store, *mailer, passwords, config,
                     [] { return static_cast<int64_t>(std::time(nullptr)); }};
  // A server that cannot reach the database it shares with others is taken out by the proxy.
  router.Add("health", Router::Access::Page, [shared = store->Shared()](const Request&) {
    if (shared && !shared->Reachable()) return Reply::Code("no database", 503);
    return Reply::Code("ok");
  });
  router.Add("image/users/", Router::Access::Page,
             [&config](const Request& r) { return Avatar(config, r); });
  AddAccountRoutes(router, context);
  AddScoreRoutes(router, context);
  AddCabinetRoutes(router, context);
  if (!config.webRoot.empty()) AddPlayRoutes(router, config.webRoot);

  durak::games::GameOptions gameOptions;
  gameOptions.bots = config.strongBots ? durak::BotLevel::Strong : durak::BotLevel::Normal;
  gameOptions.lobbyWait = config.lobbyWait;
  gameOptions.leaveAfter = config.leaveAfter;
  gameOptions.serverStep = config.serverStepMs / 1000.0;
  GameRegistry games(
      *store, gameOptions,
      [] {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
      },
      config.scoreName);
  // Its first round runs before the games are loaded and anybody is answered.
  Housekeeping housekeeping(*store, config.avatars, config.keepHistory,
                            [] { return static_cast<int64_t>(std::time(nullptr)); });
  housekeeping.Start();
  const size_t resumed = games.LoadOpenGames();
  AddGameRoutes(router, context, games);
  GameChat chat(context, games);
  AddSocialRoutes(router, context, chat);

  HttpServer server(options, router);
  uint16_t port = 0;
  try {
    port = server.Listen();
  } catch (const std::exception& e) {
    LogEvent("start_failed", {{"reason", "listen"}, {"error", e.what()}});
    return 1;
  }
  if (config.publicUrl.empty()) {
    config.publicUrl = "http://" + config.listenHost + ":" + std::to_string(port);
  }
  std::cout << "listening on " << config.listenHost << ":" << port << std::endl;
  LogEvent("started", {{"listen", config.listenHost + ":" + std::to_string(port)},
                       {"database", ShownDatabase(config.database)},
                       {"threads", std::to_string(config.threads)},
                       {"mail", config.smtp.empty() ? "outbox" : "smtp"},
                       {"games", std::to_string(resumed)}});
  games.StartTicker();
  server.Run();
  games.StopTicker();
  housekeeping.Stop();
  store.reset();
  LogEvent("stopped");
  return 0;
}
