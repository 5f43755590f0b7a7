/*
 * Turns address text into one canonical form, so that a peer, a configured proxy and a forwarded
 * client can be compared as plain strings. Parse and ForwardedClient trim their entries and pass
 * them through CanonicalAddress, and Contains does the same for the peer without trimming. Text
 * that is not an address becomes nullopt, not an exception.
 */
#include "server/http/client_address.h"

#include <algorithm>

#include <boost/asio/ip/address.hpp>

namespace durak::server {

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Past this check some other character exists, so the search from the end below must find one
  // too.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::optional<std::string> CanonicalAddress(std::string_view address) {
  // The longest address text, an IPv6 one with an IPv4 tail and a zone, is well below this.
  if (address.empty() || address.size() > 64) return std::nullopt;
  boost::system::error_code ec;
  auto parsed = boost::asio::ip::make_address(std::string(address), ec);
  if (ec) return std::nullopt;
  if (parsed.is_v6() && parsed.to_v6().is_v4_mapped()) {
    parsed = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, parsed.to_v6());
  }
  return parsed.to_string();
}

std::optional<TrustedProxies> TrustedProxies::Parse(std::string_view list) {
  TrustedProxies proxies;
  if (Trimmed(list).empty()) return proxies;
  while (true) {
    const auto comma = list.find(',');
    const std::optional<std::string> address = CanonicalAddress(Trimmed(list.substr(0, comma)));
    if (!address) return std::nullopt;
    proxies.addresses_.push_back(*address);
    if (comma == std::string_view::npos) return proxies;
    list.remove_prefix(comma + 1);
  }
}

bool TrustedProxies::Contains(std::string_view peer) const {
  if (addresses_.empty()) return false;
  const std::optional<std::string> address = CanonicalAddress(peer);
  if (!address) return false;
  return std::find(addresses_.begin(), addresses_.end(), *address) != addresses_.end();
}

std::optional<std::string> ForwardedClient(std::string_view forwardedFor) {
  const auto comma = forwardedFor.rfind(',');
  return CanonicalAddress(
      Trimmed(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1)));
}

} // namespace durak::server
