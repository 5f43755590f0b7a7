#pragma once
// A service of the desktop the app stands on: opening a web address in the person's browser.

#include <string>

namespace durak {

// Opens an http or https address: with xdg-open, started directly rather than through a shell,
// so nothing in the address is ever interpreted; in the browser, in a new tab. Returns at once;
// false when the address is not a web address or could not be handed on.
bool OpenAddress(const std::string& address);

// Whether `address` is an http or https address without spaces or control characters: the
// only kind OpenAddress hands on.
bool IsWebAddress(const std::string& address);

} // namespace durak
