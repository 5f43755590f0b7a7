// The credential stores of the device: the user-only file and the Secret Service. They live in
// the library durak_device, apart from durak_base, so that programs without them (the
// simulator) do not load libsecret and GLib.

#include "base/credential_store.h"
#include "base/secret_wipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#ifdef DURAK_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace durak {

namespace {

std::string ErrnoText(const std::string& what) {
  return what + ": " + std::generic_category().message(errno);
}

// Closes a descriptor on every way out.
struct Fd {
  int fd;
  explicit Fd(int _fd) : fd(_fd) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  bool Close() {
    int rc = ::close(fd);
    fd = -1;
    return rc == 0;
  }
};

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::string& text) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      explicit_bzero(buffer, sizeof buffer);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  explicit_bzero(buffer, sizeof buffer);
  return true;
}

// Makes the rename of a file in `dir` durable.
void SyncDirectory(const std::string& dir) {
  Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.fd >= 0) ::fsync(d.fd);
}

} // namespace

// ---- File ----

std::unique_ptr<FileCredentialStore> FileCredentialStore::Open(const std::string& dir,
                                                               std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "cannot create " + dir + ": " + ec.message();
    return nullptr;
  }
  std::unique_ptr<FileCredentialStore> store(new FileCredentialStore(dir, dir + "/" + kFileName));
  if (!store->Load(error)) return nullptr;
  return store;
}

FileCredentialStore::~FileCredentialStore() {
  WipeAll(secrets_);
}

bool FileCredentialStore::Load(std::string* error) {
  Fd file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (file.fd < 0) {
    if (errno == ENOENT) return true;
    if (error) *error = ErrnoText("cannot open " + path_);
    return false;
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = path_ + " is not a regular file";
    return false;
  }
  // Someone (or an older copy of the app) left it readable by others: close that first.
  if ((st.st_mode & 0177) != 0 && ::fchmod(file.fd, 0600) != 0) {
    if (error) *error = ErrnoText("cannot restrict " + path_);
    return false;
  }
  std::string text;
  if (!ReadAll(file.fd, text)) {
    Wipe(text);
    if (error) *error = ErrnoText("cannot read " + path_);
    return false;
  }
  if (text.empty()) return true;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  Wipe(text);
  bool readable = doc.is_object();
  if (readable) {
    for (const auto& [name, value] : doc.items())
      readable = readable && value.is_string();
  }
  if (!readable) {
    // Kept aside (still 0600) rather than replaced by the next Save().
    const std::string aside = dir_ + "/" + kUnreadableFileName;
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
      if (error) *error = ErrnoText("cannot move aside " + path_);
      return false;
    }
    SyncDirectory(dir_);
    return true;
  }
  for (auto& [name, value] : doc.items()) {
    secrets_.insert_or_assign(name, value.get_ref<std::string&>());
    Wipe(value.get_ref<std::string&>());
  }
  return true;
}

std::optional<std::string> FileCredentialStore::Get(std::string_view name) const {
  auto it = secrets_.find(name);
  if (it == secrets_.end()) return std::nullopt;
  return it->second;
}

bool FileCredentialStore::Set(std::string_view name, std::string_view secret) {
  auto [it, added] = secrets_.try_emplace(std::string(name));
  if (!added && it->second == secret) return true;
  Wipe(it->second);
  it->second.assign(secret);
  dirty_ = true;
  return true;
}

bool FileCredentialStore::Delete(std::string_view name) {
  if (auto it = secrets_.find(name); it != secrets_.end()) {
    Wipe(it->second);
    secrets_.erase(it);
    dirty_ = true;
  }
  return true;
}

bool FileCredentialStore::Save() {
  if (!dirty_) return true;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [name, secret] : secrets_)
    doc[name] = secret;
  std::string text = doc.dump();
  for (auto& [name, value] : doc.items())
    Wipe(value.get_ref<std::string&>());

  const std::string temp = path_ + ".tmp";
  // A temporary file left by a crash may carry other permissions: start from a fresh one.
  ::unlink(temp.c_str());
  Fd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  bool ok = file.fd >= 0 && ::fchmod(file.fd, 0600) == 0 && WriteAll(file.fd, text) &&
            ::fsync(file.fd) == 0;
  Wipe(text);
  if (file.fd >= 0) ok = file.Close() && ok;
  ok = ok && ::rename(temp.c_str(), path_.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(dir_);
  dirty_ = false;
  return true;
}

// ---- Secret Service ----

#ifdef DURAK_HAVE_LIBSECRET

namespace {

constexpr const char* kSecretsBusName = "org.freedesktop.secrets";
constexpr int kBusTimeoutMs = 1000;

const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.durak.Credentials";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// One call to the bus daemon itself; nullptr on any failure.
GVariant* CallBus(GDBusConnection* bus, const char* method, GVariant* args, const char* reply) {
  GError* error = nullptr;
  GVariant* result = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, args,
      G_VARIANT_TYPE(reply), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
  g_clear_error(&error);
  return result;
}

bool SecretsOnBus(GDBusConnection* bus) {
  if (GVariant* owned =
          CallBus(bus, "NameHasOwner", g_variant_new("(s)", kSecretsBusName), "(b)")) {
    gboolean has = FALSE;
    g_variant_get(owned, "(b)", &has);
    g_variant_unref(owned);
    if (has) return true;
  }
  bool startable = false;
  if (GVariant* names = CallBus(bus, "ListActivatableNames", nullptr, "(as)")) {
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(names, "(as)", &iter);
    while (g_variant_iter_loop(iter, "&s", &name)) {
      if (std::strcmp(name, kSecretsBusName) == 0) startable = true;
    }
    g_variant_iter_free(iter);
    g_variant_unref(names);
  }
  return startable;
}

// The user's keyring. Every change is written by the service at once.
class SecretServiceStore final : public CredentialStore {
public:
  std::optional<std::string> Get(std::string_view name) const override {
    const std::string key(name);
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(Schema(), nullptr, &error, "name", key.c_str(), nullptr);
    g_clear_error(&error);
    if (!secret) return std::nullopt;
    std::string value(secret);
    secret_password_free(secret);
    return value;
  }

  bool Set(std::string_view name, std::string_view secret) override {
    const std::string key(name);
    std::string value(secret);
    const std::string label = "Durak: " + key;
    GError* error = nullptr;
    gboolean stored =
        secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   value.c_str(), nullptr, &error, "name", key.c_str(), nullptr);
    Wipe(value);
    g_clear_error(&error);
    return stored;
  }

  bool Delete(std::string_view name) override {
    const std::string key(name);
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "name", key.c_str(), nullptr);
    const bool ok = error == nullptr;
    g_clear_error(&error);
    return ok;
  }

  bool Save() override { return true; }
};

// Secrets kept in the file while no Secret Service was there move into the keyring; the file
// goes only once every one of them is stored there.
void MoveFileSecrets(const std::string& dir, CredentialStore& keyring) {
  struct stat st {};
  if (::stat((dir + "/" + FileCredentialStore::kFileName).c_str(), &st) != 0) return;
  auto file = FileCredentialStore::Open(dir, nullptr);
  if (!file) return;
  auto entries = file->Entries();
  bool moved = true;
  for (const auto& [name, secret] : entries) {
    if (keyring.Get(name)) continue; // the keyring's value is the newer one
    moved = moved && keyring.Set(name, secret);
  }
  WipeAll(entries);
  if (moved && ::unlink(file->path().c_str()) == 0) SyncDirectory(dir);
}

} // namespace

bool SecretServiceAvailable() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return false;
  // A private connection: the shared one would stay bound to this address for the whole process.
  // It says Hello itself, with a timeout; GDBus would wait 25 seconds for a bus that never
  // answers.
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address, G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, nullptr, &error);
  g_clear_error(&error);
  if (!bus) return false;
  bool found = false;
  if (GVariant* hello = CallBus(bus, "Hello", nullptr, "(s)")) {
    g_variant_unref(hello);
    found = SecretsOnBus(bus);
  }
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return found;
}

#else

bool SecretServiceAvailable() {
  return false;
}

#endif

std::unique_ptr<CredentialStore> OpenCredentialStore(const std::string& dir, std::string* error) {
#ifdef DURAK_HAVE_LIBSECRET
  if (SecretServiceAvailable()) {
    auto keyring = std::make_unique<SecretServiceStore>();
    MoveFileSecrets(dir, *keyring);
    return keyring;
  }
#endif
  return FileCredentialStore::Open(dir, error);
}

} // namespace durak
