#include "server/http/router.h"

#include <sodium.h>

namespace durak::server {

namespace {

// Both sides are hashed first so that the comparison runs over equal lengths and its time says
// nothing about the secret's length or content.
std::string Digest(std::string_view text) {
  std::string out(crypto_generichash_BYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                     reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
  return out;
}

} // namespace

Router::Router(std::string secretCode) : secretDigest_(Digest(secretCode)) {}

void Router::Add(std::string path, Access access, Handler handler, Lane lane) {
  routes_[std::move(path)] = Route{access, std::move(handler), lane};
}

Router::Lane Router::LaneOf(std::string_view path) const {
  const Route* route = Find(path);
  return route ? route->lane : Lane::Worker;
}

bool Router::SecretMatches(std::string_view given) const {
  const std::string digest = Digest(given);
  return sodium_memcmp(digest.data(), secretDigest_.data(), digest.size()) == 0;
}

const Router::Route* Router::Find(std::string_view path) const {
  if (auto it = routes_.find(path); it != routes_.end()) return &it->second;
  // Prefix routes serve whole directories (avatar pictures); the longest match wins.
  const Route* best = nullptr;
  std::size_t bestLength = 0;
  for (const auto& [key, route] : routes_) {
    if (!key.empty() && key.back() == '/' && path.starts_with(key) && key.size() > bestLength) {
      best = &route;
      bestLength = key.size();
    }
  }
  return best;
}

Reply Router::Dispatch(const Request& request) const {
  const Route* route = Find(request.path);
  if (!route) return Reply::Code("not found", 404);
  if (route->access == Access::Client) {
    if (request.method != "POST") return Reply::Code("method not allowed", 405);
    auto secret = request.form.Get("secret_code");
    if (!secret || !SecretMatches(*secret)) return Reply::Code("1003", 403);
  } else if (request.method != "GET" && request.method != "HEAD" &&
             !(route->access == Access::Browser && request.method == "POST")) {
    return Reply::Code("method not allowed", 405);
  }
  return route->handler(request);
}

} // namespace durak::server
