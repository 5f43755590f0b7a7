/*
 * Makes the test client's HTTP exchanges over one Boost.Beast stream. The constructor binds the
 * source address and connects; Send writes a request and runs the io_context until the reply or an
 * error is in, then copies the reply into an HttpResult. connected_ links them: a failed connect,
 * a failed exchange or a reply that ends keep-alive clears it, and later Sends return status 0 at
 * once.
 */
#include "server/server_process.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace durak::server::testing {

struct Client::Connection {
  Connection() : stream(ioc) {}

  // Stands before the stream, which is built on it and has to be destroyed first.
  boost::asio::io_context ioc;
  boost::beast::tcp_stream stream;
  boost::beast::flat_buffer buffer;
};

Client::Client(uint16_t port, const std::string& from)
    : connection_(std::make_unique<Connection>()) {
  namespace ip = boost::asio::ip;
  boost::beast::error_code ec;
  auto& socket = connection_->stream.socket();
  socket.open(ip::tcp::v4(), ec);
  // Port 0 lets the system pick a free source port.
  if (!ec) socket.bind(ip::tcp::endpoint(ip::make_address(from), 0), ec);
  if (!ec) socket.connect(ip::tcp::endpoint(ip::make_address("127.0.0.1"), port), ec);
  connected_ = !ec;
}

Client::~Client() = default;

HttpResult Client::Send(const std::string& method, const std::string& target,
                        const std::string& body, const std::string& contentType) {
  namespace http = boost::beast::http;
  HttpResult result;
  if (!connected_) return result;
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  req.set(http::field::host, "127.0.0.1");
  if (!cookie.empty()) req.set(http::field::cookie, cookie);
  if (!forwardedFor.empty()) req.set("X-Forwarded-For", forwardedFor);
  req.keep_alive(true);
  if (!body.empty() || method == "POST") {
    req.set(http::field::content_type, contentType);
    req.body() = body;
    req.prepare_payload();
  }
  // Asynchronous calls run to completion here, because only they obey the stream's timeout.
  auto& [ioc, stream, buffer] = *connection_;
  boost::beast::error_code ec;
  http::response_parser<http::string_body> parser;
  parser.body_limit(16 * 1024 * 1024);
  stream.expires_after(timeout_);
  http::async_write(stream, req, [&](boost::beast::error_code written, std::size_t) {
    ec = written;
    if (ec) return;
    http::async_read(stream, buffer, parser,
                     [&](boost::beast::error_code read, std::size_t) { ec = read; });
  });
  // run() leaves the context stopped once it is out of work, so without restart() the next Send
  // would return before its handlers ran.
  ioc.restart();
  ioc.run();
  if (ec) {
    connected_ = false;
    return result;
  }
  auto& res = parser.get();
  result.status = static_cast<int>(res.result_int());
  result.body = res.body();
  result.contentType = std::string(res[http::field::content_type]);
  const std::string setCookie(res[http::field::set_cookie]);
  // Without a semicolon find gives npos and the whole value stays.
  result.setCookie = setCookie.substr(0, setCookie.find(';'));
  result.answeredBy = std::string(res["X-Durak-Server"]);
  if (!res.keep_alive()) connected_ = false;
  return result;
}

} // namespace durak::server::testing
