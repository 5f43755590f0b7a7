// libFuzzer target for the form parser: any bytes as a body or a request target. The parser
// must neither crash nor break its own promises.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/http/form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto form = durak::server::Form::Parse(text);
  if (form) {
    if (form->Pairs().size() > durak::server::Form::kMaxFields) std::abort();
    for (const auto& [name, value] : form->Pairs()) {
      // First wins: looking a name up finds a value, and decoding never grows the text.
      if (!form->Get(name)) std::abort();
      if (name.size() + value.size() > size) std::abort();
    }
  }
  const auto target = durak::server::SplitTarget(text);
  if (target.path.size() + target.query.size() > size) std::abort();
  if (durak::server::FormDecode(text).size() > size) std::abort();
  return 0;
}
