#pragma once
// How many of something each client address holds at once (open connections, logins being
// hashed), with a cap. An address is in the table only while it holds one, so the table is as
// small as what it counts.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace durak::server {

class AddressCounts {
public:
  // Counts one more for `address`; false (and nothing counted) when it already holds `cap`.
  // A cap of 0 means no cap.
  bool Enter(const std::string& address, int cap) {
    std::lock_guard lock(mutex_);
    int& held = counts_[address];
    if (cap > 0 && held >= cap) return false;
    ++held;
    return true;
  }

  void Leave(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(address);
    if (it != counts_.end() && --it->second <= 0) counts_.erase(it);
  }

private:
  std::mutex mutex_;
  std::unordered_map<std::string, int> counts_;
};

} // namespace durak::server
