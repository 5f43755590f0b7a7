#pragma once
// HTTP/1.1 with keep-alive on Boost.Beast. One io_context run by a few threads; each connection
// is a chain of asynchronous reads and writes, so an idle polling client costs a socket and a
// small buffer, never a thread. Handlers run on the worker threads and may block briefly (the
// database); routes on the hashing lane run on a pool of their own (server/work_pool.h).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/http/client_address.h"
#include "server/http/rate_limit.h"
#include "server/http/router.h"

namespace durak::server {

struct HttpOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 8080; // 0: the system picks one
  int threads = 4;
  std::size_t bodyLimit = 256 * 1024;
  // Paths that take larger bodies (picture uploads), and their limit.
  std::vector<std::string> largeBodyPaths;
  std::size_t largeBodyLimit = 2 * 1024 * 1024;
  // A connection that completes no request for this long is closed; so is one older than its
  // lifetime, after its next reply, so that a trickle of requests cannot hold it forever.
  std::chrono::seconds idleTimeout{60};
  std::chrono::seconds connectionLifetime{600};
  int connectionsPerAddress = 64; // open at once; 0: no cap
  // Peers whose X-Forwarded-For names the client (see client_address.h). Their own connections
  // carry many clients' requests, so neither the cap on connections per address nor the rate
  // per connection applies to them; every limit per address counts the client they name.
  TrustedProxies trustedProxies;
  RateLimit perConnection{20, 40};
  RateLimit perAddress{50, 100};
  RateLimit perAccount{10, 30};
  // The account a request proves it speaks for (token checked); only those requests are charged
  // to perAccount, every request to its connection and client address.
  std::function<std::optional<int64_t>(const Request&)> accountOf;
  // The hashing lane's pool, and how many of its requests one address may have there at once.
  int hashThreads = 2;
  std::size_t hashQueue = 32;
  int hashingPerAddress = 4; // queued or hashing; 0: no cap
};

class HttpServer {
public:
  HttpServer(HttpOptions options, const Router& router);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; returns the bound port. Throws std::system_error when the address is taken.
  uint16_t Listen();
  // Runs the worker threads until Stop() or SIGINT/SIGTERM; returns when they have all finished.
  void Run();
  // Stops accepting and ends the run; requests being handled finish first. Thread-safe.
  void Stop();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace durak::server
