#pragma once
// Protected storage for the few secrets of the device (the account password, the sign-in token).
//
// Secrets never go into the preference store. On a desktop with a Secret Service they live in the
// user's keyring; otherwise in a file that only the user can read. Nothing here logs a secret.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace durak {

class CredentialStore {
public:
  virtual ~CredentialStore() = default;

  // The secret stored under `name`; nullopt when there is none (or the storage cannot be asked).
  virtual std::optional<std::string> Get(std::string_view name) const = 0;
  // Set and Delete are seen by Get at once; they are durable after Save() returns true.
  virtual bool Set(std::string_view name, std::string_view secret) = 0;
  virtual bool Delete(std::string_view name) = 0;
  // Writes every change to storage now; true when all of them are stored.
  virtual bool Save() = 0;
};

// Keeps secrets in memory only: the store of tests and of the simulator.
class MemoryCredentialStore final : public CredentialStore {
public:
  ~MemoryCredentialStore() override;
  std::optional<std::string> Get(std::string_view name) const override;
  bool Set(std::string_view name, std::string_view secret) override;
  bool Delete(std::string_view name) override;
  bool Save() override { return true; }

private:
  std::map<std::string, std::string, std::less<>> secrets_;
};

// The file store, the Secret Service and OpenCredentialStore are built in the library
// durak_device, apart from durak_base.
//
// A file readable and writable only by the user (mode 0600), rewritten whole on Save() through a
// temporary file and a rename, so a crash leaves the old or the new file, never a torn one.
class FileCredentialStore final : public CredentialStore {
public:
  static constexpr const char* kFileName = "credentials";
  // A file whose text cannot be read is moved aside under this name, not overwritten.
  static constexpr const char* kUnreadableFileName = "credentials.unreadable";

  // Opens (or prepares to create) `dir`/credentials; creates `dir` when missing. A file that
  // exists with wider permissions is tightened to 0600. nullptr when the directory or the file
  // cannot be used.
  static std::unique_ptr<FileCredentialStore> Open(const std::string& dir, std::string* error);
  ~FileCredentialStore() override;

  std::optional<std::string> Get(std::string_view name) const override;
  bool Set(std::string_view name, std::string_view secret) override;
  bool Delete(std::string_view name) override;
  bool Save() override;

  const std::string& path() const { return path_; }
  // The names held, for moving them to another store.
  std::map<std::string, std::string, std::less<>> Entries() const { return secrets_; }

private:
  FileCredentialStore(std::string dir, std::string path)
      : dir_(std::move(dir)), path_(std::move(path)) {}
  bool Load(std::string* error);

  std::string dir_;
  std::string path_;
  std::map<std::string, std::string, std::less<>> secrets_;
  bool dirty_ = false;
};

// True when this build has the Secret Service backend and a session bus answers with a Secret
// Service on it (running or startable). Asks the bus with a short timeout.
bool SecretServiceAvailable();

// The store the app uses: the Secret Service when SecretServiceAvailable(), otherwise the file in
// `dir` (beside the preference store). Secrets left in that file from a session without a Secret
// Service move into the keyring the first time it is there. nullptr, with `error` set, when
// neither can be used; the caller then has no durable place for secrets.
std::unique_ptr<CredentialStore> OpenCredentialStore(const std::string& dir,
                                                     std::string* error = nullptr);

} // namespace durak
