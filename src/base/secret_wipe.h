#pragma once
// Secrets are wiped from memory that is given back, so they do not linger in freed heap.

#include <cstring>
#include <map>
#include <string>

namespace durak {

inline void Wipe(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

inline void WipeAll(std::map<std::string, std::string, std::less<>>& secrets) {
  for (auto& entry : secrets)
    Wipe(entry.second);
  secrets.clear();
}

} // namespace durak
