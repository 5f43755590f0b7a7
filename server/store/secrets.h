#pragma once
// Tokens and password hashes. Tokens come from libsodium's CSPRNG and are compared in constant
// time; passwords are kept only as Argon2id hashes (crypto_pwhash_str, interactive limits).

#include <optional>
#include <string>
#include <string_view>

namespace durak::server {

// Initialises libsodium; false when the system offers no randomness. Call once at start-up.
bool SecretsInit();

// `bytes` random bytes written as lower-case hex.
std::string RandomToken(std::size_t bytes = 16);

// The form a token is kept in: BLAKE2b keyed with a key derived from `secret` (the server's
// configured secret), as 64 lower-case hex digits. A copy of the store alone holds no token.
std::string TokenHash(std::string_view secret, std::string_view token);
inline constexpr std::size_t kTokenHashSize = 64;

// Equal texts, compared without an early exit on the first difference.
bool TokensEqual(std::string_view a, std::string_view b);

// The Argon2id hash of `password` in libsodium's string form; nullopt when hashing fails (out of
// memory).
std::optional<std::string> HashPassword(std::string_view password);

// Whether `password` matches `hash`. An empty or malformed hash never matches, but still costs a
// full hash so that an unknown e-mail address answers as slowly as a wrong password.
bool VerifyPassword(std::string_view hash, std::string_view password);

} // namespace durak::server
