/*
 * Resolves a request to an account id by checking the hash of its token against the store, and
 * gives nothing on any failure.
 */
#include "server/api/request_account.h"

#include "server/api/text_rules.h"
#include "server/store/secrets.h"

namespace durak::server {

std::optional<int64_t> RequestAccount(Store& store, std::string_view secret,
                                      const Request& request) {
  // "netindex" wins when present; if it does not parse, "fromindex" is not tried.
  const std::optional<std::string_view> named =
      request.form.Has("netindex") ? request.form.Get("netindex") : request.form.Get("fromindex");
  if (!named) return std::nullopt;
  const std::optional<int64_t> id = ParseId(*named);
  const std::string_view regtoken = request.form.Get("regtoken").value_or("");
  if (!id || regtoken.empty() || !store.RegtokenMatches(*id, TokenHash(secret, regtoken)))
    return std::nullopt;
  return id;
}

} // namespace durak::server
