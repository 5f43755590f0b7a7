/*
 * Layers unsaved changes over the stored values: reads consult the pending map first, setters and
 * deletes touch only that map, and a save folds it into the stored one after the backend commits.
 */
#include "base/preference_store.h"

namespace durak {

const PreferenceStore::Value* PreferenceStore::Find(std::string_view key) const {
  // A pending nullopt ends the search here, so a deleted key stays hidden while values_ still
  // holds it.
  if (auto it = pending_.find(key); it != pending_.end()) {
    return it->second ? &*it->second : nullptr;
  }
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
  const Value* value = Find(key);
  // A key holding an integer gives the fallback; nothing is converted.
  if (value && std::holds_alternative<std::string>(*value)) return std::get<std::string>(*value);
  return std::string(fallback);
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t fallback) const {
  const Value* value = Find(key);
  if (value && std::holds_alternative<int32_t>(*value)) return std::get<int32_t>(*value);
  return fallback;
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return Find(key) != nullptr;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  pending_[std::string(key)] = Value(std::string(value));
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
  pending_[std::string(key)] = Value(value);
}

void PreferenceStore::DeleteKey(std::string_view key) {
  pending_[std::string(key)] = std::nullopt;
}

bool PreferenceStore::Save() {
  if (pending_.empty()) return true;
  // On failure pending_ stays, so reads still see the changes and the next Save() retries them.
  if (!Commit()) return false;
  for (auto& [key, change] : pending_) {
    if (change) {
      values_.insert_or_assign(key, std::move(*change));
    } else if (auto it = values_.find(key); it != values_.end()) {
      values_.erase(it);
    }
  }
  pending_.clear();
  return true;
}

} // namespace durak
