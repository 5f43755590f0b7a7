#pragma once
// Requests and replies as the handlers see them, and the table that maps a path to a handler.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/http/form.h"

namespace durak::server {

struct Request {
  std::string method; // "GET", "POST", ...
  std::string path;   // without the leading '/' and without the query
  Form query;
  Form form;                  // the URL-encoded body of a POST
  std::string remote;         // the client's address (client_address.h), for logs and limits
  std::string cookie;         // the Cookie header, as sent
  std::string contentType;    // the Content-Type header of a POST
  std::string body;           // the raw body of a POST that is not URL-encoded (file uploads)
  std::string acceptEncoding; // the Accept-Encoding header, for files kept compressed
  std::string ifNoneMatch;    // the If-None-Match header, for files the browser has cached
};

struct Reply {
  Reply() = default;
  Reply(int status_, std::string body_, std::string contentType_ = "text/plain; charset=utf-8")
      : status(status_), body(std::move(body_)), contentType(std::move(contentType_)) {}

  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  // Further response headers (Set-Cookie, Location, Content-Security-Policy, ...).
  std::vector<std::pair<std::string, std::string>> headers;
  // Optional texts sent before and after `body`, shared with whoever keeps them (the table poll's
  // cached reply), so that a reply made mostly of a kept text copies none of it.
  std::shared_ptr<const std::string> before, after;

  std::size_t Size() const {
    return (before ? before->size() : 0) + body.size() + (after ? after->size() : 0);
  }
  // The whole body as one text.
  std::string Text() const {
    return (before ? *before : std::string()) + body + (after ? *after : std::string());
  }

  // A bare code string such as "1003", which the client compares as the whole body.
  static Reply Code(std::string code, int status = 200) { return {status, std::move(code)}; }
  static Reply Json(std::string text) {
    return {200, std::move(text), "application/json; charset=utf-8"};
  }
  static Reply Html(std::string text, int status = 200) {
    return {status, std::move(text), "text/html; charset=utf-8"};
  }
};

using Handler = std::function<Reply(const Request&)>;

class Router {
public:
  enum class Access {
    Client,  // an app endpoint: POST only, the form must carry the client secret
    Page,    // a page or file a browser opens: GET, no client secret
    Browser, // a page with forms: GET or POST, no client secret; the handler checks its own
             // session and CSRF token
  };

  // Where a route's handler runs.
  enum class Lane {
    Worker,  // on the request workers, inline
    Hashing, // on the password-hashing pool, so that its ~0.1 s of CPU holds up no poll
  };

  // `secretCode` is the client secret every Client route demands as the "secret_code" field.
  explicit Router(std::string secretCode);

  void Add(std::string path, Access access, Handler handler, Lane lane = Lane::Worker);

  // The lane of the route that serves `path` (Worker when none does).
  Lane LaneOf(std::string_view path) const;

  // Finds the route, applies the method and secret checks, and runs the handler.
  // `prefix` routes (ending in '/') match any path below them.
  Reply Dispatch(const Request& request) const;

  // Whether `given` is the client secret, in time independent of where they differ.
  bool SecretMatches(std::string_view given) const;

private:
  struct Route {
    Access access;
    Handler handler;
    Lane lane;
  };
  const Route* Find(std::string_view path) const;

  std::string secretDigest_;
  std::map<std::string, Route, std::less<>> routes_;
};

} // namespace durak::server
