#pragma once
// Two services of the desktop the app stands on: the name of the device's model, and opening a
// web address in the person's browser.

#include <string>

namespace durak {

// The model as the firmware names it (/sys/class/dmi/id/product_name), else the host name;
// trimmed, and empty when neither can be read.
std::string DeviceModelName();

// Opens an http or https address with xdg-open, started directly rather than through a shell,
// so nothing in the address is ever interpreted. Returns at once; false when the address is not
// a web address or xdg-open could not be started.
bool OpenAddress(const std::string& address);

// Whether `address` is an http or https address without spaces or control characters: the
// only kind OpenAddress hands on.
bool IsWebAddress(const std::string& address);

} // namespace durak
