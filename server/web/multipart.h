#pragma once
// multipart/form-data bodies, as browsers send forms with a file input.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace durak::server {

struct FormPart {
  std::string name;
  std::string filename; // empty for a plain field
  std::string contentType;
  std::string_view data; // points into the body
};

// The parts of `body`, whose boundary comes from the Content-Type `contentType`; nullopt for a
// body that is not well formed or has more than kMaxParts parts.
inline constexpr std::size_t kMaxParts = 16;
std::optional<std::vector<FormPart>> ParseMultipart(std::string_view contentType,
                                                    std::string_view body);

} // namespace durak::server
