#pragma once
// Reading a record from the preference store without ever losing what is stored.

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/preference_store.h"

namespace durak {

// Where LoadStoredRecord keeps a stored text it could not read.
inline std::string UnreadableKey(std::string_view key) {
  return std::string(key) + ".unreadable";
}

// Reads the record stored as JSON under `key` into `record`; true when one was read. A missing key
// or an empty text yields no record. A text that is there but is not the record leaves `record` as
// it was and is copied under UnreadableKey(key) at once, because the next save of the record
// replaces it.
template <class T> bool LoadStoredRecord(PreferenceStore& prefs, std::string_view key, T& record) {
  if (!prefs.HasKey(key)) return false;
  const std::string text = prefs.GetString(key);
  if (text.empty()) return false;
  if (json::FromText(text, record)) return true;
  const std::string aside = UnreadableKey(key);
  if (prefs.GetString(aside) != text) {
    prefs.SetString(aside, text);
    prefs.Save();
  }
  return false;
}

} // namespace durak
