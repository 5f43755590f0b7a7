/*
 * Makes random tokens, the hashes they are stored as, and password hashes, all through libsodium.
 * SecretsInit has to run first: it starts the library and prepares the dummy hash that
 * VerifyPassword falls back on. Raw token bytes and the derived key are wiped once they have been
 * used.
 */
#include "server/store/secrets.h"

#include <vector>

#include <sodium.h>

namespace durak::server {

namespace {

const std::string& DummyHash() {
  static const std::string hash = HashPassword("not a password of anyone").value_or("");
  return hash;
}

} // namespace

bool SecretsInit() {
  if (sodium_init() < 0) return false;
  // Hashing here keeps the first VerifyPassword without a usable hash from paying for two hashes.
  DummyHash();
  return true;
}

std::string RandomToken(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a closing NUL, so 16 bytes need 33 characters; pop_back then drops
  // the NUL.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  sodium_memzero(raw.data(), raw.size());
  return hex;
}

std::string TokenHash(std::string_view secret, std::string_view token) {
  constexpr std::string_view kContext = "durak token key v1";
  // The secret is hashed to a key under a fixed context, so it may be of another length than the
  // key. Changing the context would leave every stored token hash unmatched.
  unsigned char key[crypto_generichash_KEYBYTES];
  crypto_generichash(key, sizeof key, reinterpret_cast<const unsigned char*>(secret.data()),
                     secret.size(), reinterpret_cast<const unsigned char*>(kContext.data()),
                     kContext.size());
  unsigned char digest[kTokenHashSize / 2];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), key, sizeof key);
  sodium_memzero(key, sizeof key);
  char hex[kTokenHashSize + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

bool TokensEqual(std::string_view a, std::string_view b) {
  // Token lengths are public (every token has the same one), so only the content is protected.
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> HashPassword(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return std::nullopt;
  }
  return std::string(out);
}

bool VerifyPassword(std::string_view hash, std::string_view password) {
  const bool usable = !hash.empty() && hash.size() < crypto_pwhash_STRBYTES;
  // The dummy stands in for an unusable hash, and testing `usable` at the end refuses even a match
  // against it.
  const std::string stored(usable ? hash : std::string_view(DummyHash()));
  const bool match =
      crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
  return usable && match;
}

} // namespace durak::server
