/*
 * Screens addresses by lowercase scheme and byte values; unsigned bytes let UTF-8 text pass.
 */
#include "base/device_services.h"

namespace durak {

bool IsWebAddress(const std::string& address) {
  if (!address.starts_with("http://") && !address.starts_with("https://")) return false;
  for (unsigned char c : address) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

} // namespace durak
