// The browser opens addresses in a new tab.
#include "base/device_services.h"

#include <emscripten.h>

namespace durak {

bool OpenAddress(const std::string& address) {
  if (!IsWebAddress(address)) return false;
  // The address goes in as a string argument, never as script text.
  return EM_ASM_INT(
             {
               const page = window.open(UTF8ToString($0), '_blank');
               if (page) page.opener = null;
               return page ? 1 : 0;
             },
             address.c_str()) != 0;
}

} // namespace durak
