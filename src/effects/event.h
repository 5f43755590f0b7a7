#pragma once
// A notification as a component's field. Copies (into template instances) start with no
// listeners: listeners belong to the original's wiring, not to its settings.

#include "base/notification.h"

namespace durak {

template <class... Args> class Event : public Notification<Args...> {
public:
  Event() = default;
  Event(const Event&) : Notification<Args...>() {}
  Event& operator=(const Event&) { return *this; }
};

} // namespace durak
