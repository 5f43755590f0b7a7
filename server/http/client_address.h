#pragma once
// Which client a request counts as from, for every limit and log line that names one. Behind a
// load balancer each request's TCP peer is the balancer, and the client is the address the
// balancer appended to X-Forwarded-For. That header is believed only from a peer named as a
// trusted proxy: anybody else can write any address there. A balancer carries many clients'
// requests over one connection, so the client is found for each request, not each connection.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace durak::server {

// `address` (IPv4 or IPv6) as one canonical text, an IPv4 address mapped into IPv6 as plain
// IPv4, so that one client is always one key; nullopt when it is not a single address.
std::optional<std::string> CanonicalAddress(std::string_view address);

class TrustedProxies {
public:
  // "ADDR[,ADDR...]"; nullopt when an entry is not an address. "" trusts nobody.
  static std::optional<TrustedProxies> Parse(std::string_view list);

  bool Contains(std::string_view peer) const;
  bool Empty() const { return addresses_.empty(); }

private:
  std::vector<std::string> addresses_; // canonical
};

// The client a trusted proxy names in the last X-Forwarded-For header line: its last entry, the
// one the proxy appended (what precedes it came from the client and proves nothing). Nullopt
// when that entry is not an address, and the peer then counts as the client.
std::optional<std::string> ForwardedClient(std::string_view forwardedFor);

} // namespace durak::server
