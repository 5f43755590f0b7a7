#include "server/api/request_account.h"

#include "server/api/text_rules.h"

namespace durak::server {

std::optional<int64_t> RequestAccount(Store& store, const Request& request) {
  const std::optional<std::string_view> named =
      request.form.Has("netindex") ? request.form.Get("netindex") : request.form.Get("fromindex");
  if (!named) return std::nullopt;
  const std::optional<int64_t> id = ParseId(*named);
  if (!id || !store.RegtokenMatches(*id, request.form.Get("regtoken").value_or("")))
    return std::nullopt;
  return id;
}

} // namespace durak::server
