#pragma once
// The account a request proves it speaks for, before any handler runs: the form's "netindex"
// (chat names the sender "fromindex") with that account's "regtoken". Only such requests are
// charged to an account's rate limit; a request naming an account without its token is charged
// to its address alone, so nobody can spend another player's allowance.

#include <cstdint>
#include <optional>
#include <string_view>

#include "server/http/router.h"
#include "server/store/store.h"

namespace durak::server {

// `secret` is the configured secret the store's token hashes are keyed with.
std::optional<int64_t> RequestAccount(Store& store, std::string_view secret,
                                      const Request& request);

} // namespace durak::server
