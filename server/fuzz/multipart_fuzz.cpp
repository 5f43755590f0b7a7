// libFuzzer target for the multipart parser: the first line of the input is the request's
// Content-Type, the rest its body. The parser must neither crash nor hand out a part that does
// not lie inside the body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/web/multipart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t eol = input.find('\n');
  const std::string_view contentType = input.substr(0, eol);
  const std::string_view body = eol == std::string_view::npos ? "" : input.substr(eol + 1);
  const auto parts = durak::server::ParseMultipart(contentType, body);
  if (!parts) return 0;
  if (parts->size() > durak::server::kMaxParts) std::abort();
  const char* end = body.data() + body.size();
  for (const durak::server::FormPart& part : *parts) {
    if (part.data.data() < body.data() || part.data.data() + part.data.size() > end) std::abort();
    if (part.name.size() + part.filename.size() + part.contentType.size() > body.size()) {
      std::abort();
    }
  }
  return 0;
}
