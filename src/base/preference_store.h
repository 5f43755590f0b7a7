#pragma once
// The device's persistent key-value store of texts and integers.
//
// Changes are held in memory until Save() ("write now"), which commits all of them at once, so a
// crash leaves either the old or the new values, never a torn one.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace durak {

class PreferenceStore {
public:
  virtual ~PreferenceStore() = default;

  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  bool HasKey(std::string_view key) const;

  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int32_t value);
  void DeleteKey(std::string_view key);

  // Writes every pending change to storage; true when they are all stored.
  bool Save();

protected:
  using Value = std::variant<std::string, int32_t>;
  // What storage holds now; filled by the backend when it opens.
  std::map<std::string, Value, std::less<>> values_;
  // Changes since the last Save(): a value, or nullopt for a deleted key.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;

  // Commits `pending_` in one transaction; true on success.
  virtual bool Commit() = 0;

private:
  const Value* Find(std::string_view key) const;
};

// Keeps everything in memory: the store of tests and of the simulator.
class MemoryPreferenceStore final : public PreferenceStore {
protected:
  bool Commit() override { return true; }
};

// An SQLite file. Opening a missing file creates it. Built in the library durak_device.
class SqlitePreferenceStore final : public PreferenceStore {
public:
  // nullptr when the file cannot be opened or is not a preference store.
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path, std::string* error);
  ~SqlitePreferenceStore() override;

protected:
  bool Commit() override;

private:
  explicit SqlitePreferenceStore(::sqlite3* db) : db_(db) {}
  bool Load();
  ::sqlite3* db_;
};

} // namespace durak
