#include "server/http/http_server.h"

#include <algorithm>
#include <array>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "server/http/address_counts.h"
#include "server/http/client_address.h"
#include "server/log.h"
#include "server/work_pool.h"

namespace durak::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Each connection's handlers run in order on its own strand, whichever worker thread takes them.
// The concrete executor type (rather than Beast's type-erased stream) keeps the per-operation
// bookkeeping down; polls are a few microseconds of work each, so it shows.
using Strand = asio::strand<asio::io_context::executor_type>;
using Socket = tcp::socket::rebind_executor<Strand>::other;
using Timer = asio::basic_waitable_timer<std::chrono::steady_clock,
                                         asio::wait_traits<std::chrono::steady_clock>, Strand>;

struct Shared {
  HttpOptions options;
  const Router& router;
  RateLimiter perAddress;
  RateLimiter perAccount;
  AddressCounts connections;
  AddressCounts hashing;
  WorkPool hashPool;
};

// Releases what an address holds in an AddressCounts when the holder goes.
class Held {
public:
  Held(AddressCounts& counts, std::string address)
      : counts_(counts), address_(std::move(address)) {}
  ~Held() { counts_.Leave(address_); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

private:
  AddressCounts& counts_;
  std::string address_;
};

bool HeaderSafe(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

// The status line and header block of a reply. Written by hand rather than through Beast's
// serializer: every poll goes out this way, and the header is always the same few fields.
std::string ResponseHead(const Reply& reply, unsigned version, bool keepAlive, std::size_t length) {
  std::string head;
  head.reserve(192 + reply.contentType.size());
  head += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  head += std::to_string(reply.status);
  head += ' ';
  const auto reason = http::obsolete_reason(static_cast<http::status>(reply.status));
  head.append(reason.data(), reason.size());
  head += "\r\nServer: durak-server\r\nContent-Type: ";
  head += HeaderSafe(reply.contentType) ? reply.contentType : "text/plain; charset=utf-8";
  head += "\r\n";
  // Replies are not to be kept, unless the handler says how (the game's files).
  const bool ownCaching =
      std::any_of(reply.headers.begin(), reply.headers.end(),
                  [](const auto& header) { return header.first == "Cache-Control"; });
  if (!ownCaching) head += "Cache-Control: no-store\r\n";
  for (const auto& [name, value] : reply.headers) {
    // Handlers build their headers from their own texts; a line break would still split the
    // response, so such a header is left out rather than sent.
    if (name.empty() || !HeaderSafe(name) || !HeaderSafe(value)) continue;
    head.append(name).append(": ").append(value).append("\r\n");
  }
  head += "Content-Length: ";
  head += std::to_string(length);
  head += "\r\n";
  if (version == 10 && keepAlive) head += "Connection: keep-alive\r\n";
  if (version != 10 && !keepAlive) head += "Connection: close\r\n";
  head += "\r\n";
  return head;
}

constexpr std::chrono::seconds kRefusalPause{1};

class Session : public std::enable_shared_from_this<Session> {
public:
  // `remote` has been counted in shared.connections; the session gives it back when it goes.
  // `fromProxy`: the peer is a trusted proxy.
  Session(Socket&& socket, Shared& shared, std::string remote, bool fromProxy)
      : socket_(std::move(socket)), shared_(shared), remote_(std::move(remote)),
        fromProxy_(fromProxy), connection_(shared.connections, remote_) {}

  void Start() {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] {
      self->opened_ = self->active_ = std::chrono::steady_clock::now();
      self->WatchIdle(self->active_ + self->shared_.options.idleTimeout);
      self->Read();
    });
  }

private:
  // A connection that completes no request (or does not take its reply) for the idle timeout is
  // closed. One timer per connection, looked at once per timeout, instead of a deadline set and
  // cancelled around every read and write.
  void WatchIdle(std::chrono::steady_clock::time_point at) {
    idle_.expires_at(at);
    idle_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->closed_) return;
      const auto due = self->active_ + self->shared_.options.idleTimeout;
      if (std::chrono::steady_clock::now() >= due) return self->Close();
      self->WatchIdle(due);
    });
  }

  void Read() {
    parser_.emplace();
    // The parser checks a Content-Length against the limit as soon as it reads the header, so it
    // starts with the larger one; OnHeader narrows it down by the path.
    parser_->body_limit(std::max(shared_.options.bodyLimit, shared_.options.largeBodyLimit));
    parser_->header_limit(16 * 1024);
    http::async_read_header(socket_, buffer_, *parser_,
                            beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
  }

  void OnHeader(beast::error_code ec, std::size_t) {
    if (ec) return OnRead(ec, 0);
    active_ = std::chrono::steady_clock::now();
    const auto& req = parser_->get();
    std::string_view path = SplitTarget({req.target().data(), req.target().size()}).path;
    while (path.starts_with('/'))
      path.remove_prefix(1);
    const bool large =
        std::find(shared_.options.largeBodyPaths.begin(), shared_.options.largeBodyPaths.end(),
                  path) != shared_.options.largeBodyPaths.end();
    const std::size_t limit = large ? shared_.options.largeBodyLimit : shared_.options.bodyLimit;
    if (parser_->content_length() && *parser_->content_length() > limit) {
      return OnRead(http::error::body_limit, 0);
    }
    parser_->body_limit(limit);
    http::async_read(socket_, buffer_, *parser_,
                     beast::bind_front_handler(&Session::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code ec, std::size_t) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted) {
      return Close();
    }
    if (ec == http::error::body_limit) {
      // The rest of the body is still on the wire, so the connection cannot be reused.
      return Write(Reply::Code("request body too large", 413), 11, false, false);
    }
    if (ec) return Write(Reply::Code("bad request", 400), 11, false, false);

    auto& req = parser_->get();
    const bool keepAlive = req.keep_alive();
    const bool head = req.method() == http::verb::head;
    Request request;
    if (std::optional<Reply> refused = Prepare(req, request)) {
      return Write(std::move(*refused), req.version(), keepAlive, head);
    }
    if (shared_.router.LaneOf(request.path) == Router::Lane::Hashing) {
      return Offload(std::move(request), req.version(), keepAlive, head);
    }
    Write(Dispatch(request), req.version(), keepAlive, head);
  }

  // The client `req` comes from: the peer, or whom the trusted proxy names.
  std::string ClientOf(const http::request<http::string_body>& req) const {
    if (!fromProxy_) return remote_;
    // The header's last line: a proxy that adds a line of its own leaves the client's before it.
    std::string_view forwardedFor;
    const auto [first, end] = req.equal_range("X-Forwarded-For");
    for (auto line = first; line != end; ++line)
      forwardedFor = std::string_view(line->value().data(), line->value().size());
    return ForwardedClient(forwardedFor).value_or(remote_);
  }

  // Fills `request` from the parsed one; a reply instead when the request goes no further.
  std::optional<Reply> Prepare(const http::request<http::string_body>& req, Request& request) {
    const auto now = TokenBucket::Clock::now();
    request.remote = ClientOf(req);
    if ((!fromProxy_ && !connectionBucket_.Take(shared_.options.perConnection, now)) ||
        !shared_.perAddress.Allow(request.remote, now)) {
      return Reply::Code("too many requests", 429);
    }
    request.method = std::string(req.method_string());
    const std::string_view target(req.target().data(), req.target().size());
    const Target split = SplitTarget(target);
    std::string_view path = split.path;
    while (path.starts_with('/'))
      path.remove_prefix(1);
    request.path = std::string(path);
    auto query = Form::Parse(split.query);
    const std::string_view contentType(req[http::field::content_type].data(),
                                       req[http::field::content_type].size());
    // A multipart upload is left to its handler as the raw body.
    const bool multipart = contentType.starts_with("multipart/");
    auto form =
        req.method() == http::verb::post && !multipart ? Form::Parse(req.body()) : Form::Parse("");
    request.cookie = std::string(req[http::field::cookie]);
    request.acceptEncoding = std::string(req[http::field::accept_encoding]);
    request.ifNoneMatch = std::string(req[http::field::if_none_match]);
    if (req.method() == http::verb::post) {
      request.contentType = std::string(contentType);
      if (multipart) request.body = req.body();
    }
    if (!query || !form) return Reply::Code("bad request", 400);
    request.query = std::move(*query);
    request.form = std::move(*form);
    // Charged only once the token is checked: naming somebody's account must not spend his
    // allowance. The key is then an id that exists, never text as sent.
    if (shared_.options.accountOf) {
      if (const std::optional<int64_t> account = shared_.options.accountOf(request)) {
        if (!shared_.perAccount.Allow(std::to_string(*account), now)) {
          return Reply::Code("too many requests", 429);
        }
      }
    }
    return std::nullopt;
  }

  // Runs the handler on the hashing pool; the reply is written back on this connection's strand.
  // One address gets only a few places there, and a full queue is refused, so a login flood
  // waits for itself and not for anybody's poll.
  void Offload(Request request, unsigned version, bool keepAlive, bool head) {
    if (!shared_.hashing.Enter(request.remote, shared_.options.hashingPerAddress)) {
      return Later(Reply::Code("too many requests", 429), version, keepAlive, head);
    }
    auto held = std::make_shared<Held>(shared_.hashing, request.remote);
    auto task = [self = shared_from_this(), request = std::move(request), held, version, keepAlive,
                 head] {
      Reply reply = self->Dispatch(request);
      asio::post(self->socket_.get_executor(),
                 [self, reply = std::move(reply), version, keepAlive, head]() mutable {
                   self->Write(std::move(reply), version, keepAlive, head);
                 });
    };
    if (!shared_.hashPool.TryPost(std::move(task))) {
      Later(Reply::Code("busy", 503), version, keepAlive, head);
    }
  }

  // A refused login is answered after a pause: a flooding client then sends a request a second
  // on each connection instead of thousands, and the app's immediate retries are spread out
  // over the time a login takes to get a place.
  void Later(Reply reply, unsigned version, bool keepAlive, bool head) {
    pause_.expires_after(kRefusalPause);
    pause_.async_wait([self = shared_from_this(), reply = std::move(reply), version, keepAlive,
                       head](beast::error_code ec) mutable {
      if (!ec && !self->closed_) self->Write(std::move(reply), version, keepAlive, head);
    });
  }

  Reply Dispatch(const Request& request) const {
    try {
      return shared_.router.Dispatch(request);
    } catch (const std::exception& e) {
      LogEvent("handler_error", {{"path", request.path}, {"what", e.what()}});
      return Reply::Code("internal error", 500);
    }
  }

  void Write(Reply reply, unsigned version, bool keepAlive, bool head) {
    active_ = std::chrono::steady_clock::now();
    if (active_ - opened_ >= shared_.options.connectionLifetime) keepAlive = false;
    head_ = ResponseHead(reply, version, keepAlive, reply.Size());
    if (head) reply = Reply{};
    body_ = std::move(reply.body);
    before_ = std::move(reply.before);
    after_ = std::move(reply.after);
    const std::array<asio::const_buffer, 4> buffers{
        asio::buffer(head_), before_ ? asio::buffer(*before_) : asio::const_buffer(),
        asio::buffer(body_), after_ ? asio::buffer(*after_) : asio::const_buffer()};
    asio::async_write(socket_, buffers,
                      beast::bind_front_handler(&Session::OnWrite, shared_from_this(), keepAlive));
  }

  void OnWrite(bool keepAlive, beast::error_code ec, std::size_t) {
    head_.clear();
    body_.clear();
    before_.reset();
    after_.reset();
    if (ec || !keepAlive) return Close();
    active_ = std::chrono::steady_clock::now();
    Read();
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    idle_.cancel();
    pause_.cancel();
    beast::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    socket_.close(ec);
  }

  Socket socket_;
  Shared& shared_;
  std::string remote_; // the peer
  bool fromProxy_;
  Held connection_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string head_, body_; // the reply being written
  std::shared_ptr<const std::string> before_, after_;
  TokenBucket connectionBucket_;
  Timer idle_{socket_.get_executor()};
  Timer pause_{socket_.get_executor()};
  std::chrono::steady_clock::time_point opened_{}, active_{};
  bool closed_ = false;
};

// Errors of accept() that say the process or the system is out of descriptors or memory: the
// waiting connection stays queued in the kernel, so trying again at once only spins.
bool OutOfResources(const beast::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
         ec == asio::error::no_memory || ec == beast::error_code(ENFILE, beast::system_category());
}

} // namespace

struct HttpServer::Impl {
  Impl(HttpOptions options, const Router& router)
      : shared{options,
               router,
               RateLimiter(options.perAddress),
               RateLimiter(options.perAccount),
               {},
               {},
               WorkPool(options.hashThreads, options.hashQueue)},
        ioc(std::max(options.threads, 1)), acceptor(asio::make_strand(ioc)),
        acceptPause(acceptor.get_executor()), signals(ioc, SIGINT, SIGTERM) {}

  void Accept() {
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, Socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (OutOfResources(ec)) return Pause(ec);
      if (!ec) Open(std::move(socket));
      // One accept per completion would let a crowd of new connections (clients coming back
      // after a restart) wait a whole round of the busy queue each; take every waiting one now.
      for (int more = 0; more < 256; ++more) {
        Socket next(asio::make_strand(ioc));
        beast::error_code error;
        acceptor.accept(next, error);
        if (error) break;
        Open(std::move(next));
      }
      Accept();
    });
  }

  // Out of descriptors: the connections already open are served on, and accepting is tried
  // again after a pause that grows to a second. Logged once until an accept works again.
  void Pause(const beast::error_code& ec) {
    if (acceptDelay == std::chrono::milliseconds::zero()) {
      LogEvent("accept_paused", {{"error", ec.message()}});
      acceptDelay = std::chrono::milliseconds(50);
    } else {
      acceptDelay = std::min(acceptDelay * 2, std::chrono::milliseconds(1000));
    }
    acceptPause.expires_after(acceptDelay);
    acceptPause.async_wait([this](beast::error_code wait) {
      if (!wait && acceptor.is_open()) Accept();
    });
  }

  void Open(Socket socket) {
    if (acceptDelay != std::chrono::milliseconds::zero()) {
      acceptDelay = std::chrono::milliseconds::zero();
      LogEvent("accept_resumed");
    }
    beast::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    if (ec) return;
    std::string remote = endpoint.address().to_string();
    const bool fromProxy = shared.options.trustedProxies.Contains(remote);
    // Over its cap the connection is closed at once: one address cannot take every descriptor.
    if (!shared.connections.Enter(remote, fromProxy ? 0 : shared.options.connectionsPerAddress)) {
      return;
    }
    socket.set_option(tcp::no_delay(true), ec);
    std::make_shared<Session>(std::move(socket), shared, std::move(remote), fromProxy)->Start();
  }

  void Stop() {
    asio::post(acceptor.get_executor(), [this] {
      beast::error_code ec;
      acceptor.close(ec);
      acceptPause.cancel();
      signals.cancel(ec);
      ioc.stop();
    });
  }

  Shared shared;
  asio::io_context ioc;
  tcp::acceptor acceptor;
  asio::steady_timer acceptPause;
  std::chrono::milliseconds acceptDelay{0}; // zero: accepting normally
  asio::signal_set signals;
};

HttpServer::HttpServer(HttpOptions options, const Router& router)
    : impl_(std::make_unique<Impl>(std::move(options), router)) {}

HttpServer::~HttpServer() = default;

uint16_t HttpServer::Listen() {
  const auto address = asio::ip::make_address(impl_->shared.options.host);
  tcp::endpoint endpoint(address, impl_->shared.options.port);
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(asio::socket_base::max_listen_connections);
  // The loop in Accept() takes waiting connections without blocking.
  acceptor.non_blocking(true);
  return acceptor.local_endpoint().port();
}

void HttpServer::Run() {
  impl_->signals.async_wait([this](beast::error_code ec, int signal) {
    if (ec) return;
    LogEvent("shutdown", {{"signal", signal == SIGTERM ? "SIGTERM" : "SIGINT"}});
    impl_->Stop();
  });
  impl_->Accept();
  const int count = std::max(impl_->shared.options.threads, 1);
  std::vector<std::thread> workers;
  workers.reserve(count - 1);
  for (int i = 1; i < count; ++i)
    workers.emplace_back([this] { impl_->ioc.run(); });
  impl_->ioc.run();
  for (auto& worker : workers)
    worker.join();
  // A login being hashed finishes before the store it uses goes; queued ones are dropped.
  impl_->shared.hashPool.Stop();
}

void HttpServer::Stop() {
  impl_->Stop();
}

} // namespace durak::server
