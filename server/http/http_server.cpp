#include "server/http/http_server.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "server/log.h"

namespace durak::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

struct Shared {
  HttpOptions options;
  const Router& router;
  RateLimiter perAddress;
  RateLimiter perAccount;
};

http::response<http::string_body> MakeResponse(const Reply& reply, unsigned version, bool keepAlive,
                                               bool head) {
  http::response<http::string_body> res{static_cast<http::status>(reply.status), version};
  res.set(http::field::server, "durak-server");
  res.set(http::field::content_type, reply.contentType);
  res.set(http::field::cache_control, "no-store");
  for (const auto& [name, value] : reply.headers)
    res.insert(name, value);
  res.keep_alive(keepAlive);
  if (!head) res.body() = reply.body;
  res.prepare_payload();
  if (head) res.content_length(reply.body.size());
  return res;
}

class Session : public std::enable_shared_from_this<Session> {
public:
  Session(tcp::socket&& socket, Shared& shared) : stream_(std::move(socket)), shared_(shared) {
    beast::error_code ec;
    auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec) remote_ = endpoint.address().to_string();
  }

  void Start() {
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&Session::Read, shared_from_this()));
  }

private:
  void Read() {
    parser_.emplace();
    // The parser checks a Content-Length against the limit as soon as it reads the header, so it
    // starts with the larger one; OnHeader narrows it down by the path.
    parser_->body_limit(std::max(shared_.options.bodyLimit, shared_.options.largeBodyLimit));
    parser_->header_limit(16 * 1024);
    stream_.expires_after(shared_.options.idleTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
  }

  void OnHeader(beast::error_code ec, std::size_t) {
    if (ec) return OnRead(ec, 0);
    const auto& req = parser_->get();
    std::string_view path = SplitTarget({req.target().data(), req.target().size()}).path;
    while (path.starts_with('/'))
      path.remove_prefix(1);
    const bool large = std::find(shared_.options.largeBodyPaths.begin(),
                                 shared_.options.largeBodyPaths.end(),
                                 path) != shared_.options.largeBodyPaths.end();
    const std::size_t limit = large ? shared_.options.largeBodyLimit : shared_.options.bodyLimit;
    if (parser_->content_length() && *parser_->content_length() > limit) {
      return OnRead(http::error::body_limit, 0);
    }
    parser_->body_limit(limit);
    http::async_read(stream_, buffer_, *parser_,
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
    Write(Handle(req), req.version(), keepAlive, head);
  }

  Reply Handle(const http::request<http::string_body>& req) {
    const auto now = TokenBucket::Clock::now();
    if (!connectionBucket_.Take(shared_.options.perConnection, now) ||
        !shared_.perAddress.Allow(remote_, now)) {
      return Reply::Code("too many requests", 429);
    }
    Request request;
    request.method = std::string(req.method_string());
    request.remote = remote_;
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
    auto form = req.method() == http::verb::post && !multipart ? Form::Parse(req.body())
                                                               : Form::Parse("");
    request.cookie = std::string(req[http::field::cookie]);
    if (req.method() == http::verb::post) {
      request.contentType = std::string(contentType);
      if (multipart) request.body = req.body();
    }
    if (!query || !form) return Reply::Code("bad request", 400);
    request.query = std::move(*query);
    request.form = std::move(*form);
    if (auto account = request.form.Get("netindex"); account && !account->empty()) {
      if (!shared_.perAccount.Allow(*account, now)) return Reply::Code("too many requests", 429);
    }
    try {
      return shared_.router.Dispatch(request);
    } catch (const std::exception& e) {
      LogEvent("handler_error", {{"path", request.path}, {"what", e.what()}});
      return Reply::Code("internal error", 500);
    }
  }

  void Write(Reply reply, unsigned version, bool keepAlive, bool head) {
    response_ = MakeResponse(reply, version, keepAlive, head);
    http::async_write(stream_, *response_,
                      beast::bind_front_handler(&Session::OnWrite, shared_from_this(), keepAlive));
  }

  void OnWrite(bool keepAlive, beast::error_code ec, std::size_t) {
    response_.reset();
    if (ec || !keepAlive) return Close();
    Read();
  }

  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.close();
  }

  beast::tcp_stream stream_;
  Shared& shared_;
  std::string remote_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
  TokenBucket connectionBucket_;
};

} // namespace

struct HttpServer::Impl {
  Impl(HttpOptions options, const Router& router)
      : shared{options, router, RateLimiter(options.perAddress), RateLimiter(options.perAccount)},
        ioc(std::max(options.threads, 1)), acceptor(asio::make_strand(ioc)),
        signals(ioc, SIGINT, SIGTERM) {}

  void Accept() {
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) {
        beast::error_code opt;
        socket.set_option(tcp::no_delay(true), opt);
        std::make_shared<Session>(std::move(socket), shared)->Start();
      }
      Accept();
    });
  }

  void Stop() {
    asio::post(acceptor.get_executor(), [this] {
      beast::error_code ec;
      acceptor.close(ec);
      signals.cancel(ec);
      ioc.stop();
    });
  }

  Shared shared;
  asio::io_context ioc;
  tcp::acceptor acceptor;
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
}

void HttpServer::Stop() {
  impl_->Stop();
}

} // namespace durak::server
