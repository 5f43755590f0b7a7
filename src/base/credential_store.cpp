/*
 * Holds named secrets in memory and wipes a secret before it is overwritten, erased or destroyed
 * with the store.
 */
#include "base/credential_store.h"

#include "base/secret_wipe.h"

namespace durak {

// ---- In memory ----

MemoryCredentialStore::~MemoryCredentialStore() {
  WipeAll(secrets_);
}

std::optional<std::string> MemoryCredentialStore::Get(std::string_view name) const {
  auto it = secrets_.find(name);
  if (it == secrets_.end()) return std::nullopt;
  return it->second;
}

bool MemoryCredentialStore::Set(std::string_view name, std::string_view secret) {
  auto [it, added] = secrets_.try_emplace(std::string(name));
  // Wiped first, because assigning a longer secret may reallocate and free the old bytes as they
  // were.
  if (!added) Wipe(it->second);
  it->second.assign(secret);
  return true;
}

bool MemoryCredentialStore::Delete(std::string_view name) {
  if (auto it = secrets_.find(name); it != secrets_.end()) {
    Wipe(it->second);
    secrets_.erase(it);
  }
  // Deleting an unknown name succeeds too.
  return true;
}

} // namespace durak
