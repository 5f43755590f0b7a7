#pragma once
// Multicast notifications. A notification starts holding one empty handler, so raising one that
// nobody listens to is always fine and Count() is never zero.
//
// Raising is reentrant: a handler may add or remove handlers (itself included) or raise again.
// Handlers added during a raise are first called by the next one; handlers removed during a
// raise are not called by it any more.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace durak {

template <class... Args> class Notification {
public:
  using Handler = std::function<void(Args...)>;
  using Id = uint64_t;

  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  Notification(Notification&&) = default;
  Notification& operator=(Notification&&) = default;

  // An empty handler is not added; its id 0 is never handed out, so removing it is harmless.
  Id Add(Handler handler) {
    if (!handler) return 0;
    const Id id = ++lastId_;
    entries_.push_back(std::make_unique<Entry>(id, std::move(handler)));
    return id;
  }

  void Remove(Id id) {
    if (id == 0) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
      Entry& entry = *entries_[i];
      if (entry.id != id || entry.removed) continue;
      if (raising_ > 0) {
        // The handler may be the one executing right now; it goes when the raise is over.
        entry.removed = true;
        hasRemoved_ = true;
      } else {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }

  // Removes every added handler; the initial empty one stays.
  void Clear() {
    if (raising_ == 0) {
      entries_.clear();
      return;
    }
    for (auto& entry : entries_)
      entry->removed = true;
    hasRemoved_ = !entries_.empty();
  }

  void Raise(Args... args) const {
    if (entries_.empty()) return; // the simulator raises every turn to nobody
    ++raising_;
    // Entries live on the heap, so appending during a handler never moves the one running.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      const Entry& entry = *entries_[i];
      if (!entry.removed) entry.handler(args...);
    }
    if (--raising_ == 0 && hasRemoved_) {
      std::erase_if(entries_, [](const auto& entry) { return entry->removed; });
      hasRemoved_ = false;
    }
  }

  // Whether any handler was added: a caller raising at a high rate may skip the call without.
  bool HasHandlers() const { return !entries_.empty(); }

  size_t Count() const {
    size_t count = 1;
    for (const auto& entry : entries_)
      count += entry->removed ? 0 : 1;
    return count;
  }

private:
  struct Entry {
    Entry(Id i, Handler h) : id(i), handler(std::move(h)) {}
    Id id;
    Handler handler;
    bool removed = false;
  };

  // Raise is const for its callers; tidying up removed handlers afterwards is not observable.
  mutable std::vector<std::unique_ptr<Entry>> entries_;
  mutable int raising_ = 0;
  mutable bool hasRemoved_ = false;
  Id lastId_ = 0;
};

} // namespace durak
