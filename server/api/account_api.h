#pragma once
// The account endpoints under multiv3/multilogin: guest and e-mail login, registration,
// password reset, account data and leaving, plus the confirmation page that e-mailed links open.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/config.h"
#include "server/http/router.h"
#include "server/mail/mailer.h"
#include "server/store/password_helpers.h"
#include "server/store/store.h"

namespace durak::server {

struct ApiContext {
  Store& store;
  Mailer& mailer;
  PasswordHelpers& passwords;
  const Config& config;         // publicUrl filled in
  std::function<int64_t()> now; // seconds since the epoch
};

// Reply codes of the account endpoints (NetDataLogin.error, or the whole body).
namespace codes {
inline constexpr const char* kRegistered = "1";
inline constexpr const char* kGuestIn = "2";
inline constexpr const char* kEmailIn = "3";
inline constexpr const char* kWrongLogin = "103";
inline constexpr const char* kInGame = "104";
inline constexpr const char* kResetSent = "400";
inline constexpr const char* kNeedLogin = "401";
inline constexpr const char* kOldVersion = "1000";
inline constexpr const char* kRefused = "1003";
} // namespace codes

inline constexpr const char* kConfirmPath = "multiv3/multilogin/confirm.php";

void AddAccountRoutes(Router& router, ApiContext& context);

// How a token is kept in the store: hashed with a key derived from the configured secret.
std::string StoredToken(const ApiContext& c, std::string_view token);
// Whether `gametoken` opens the account's page, compared in constant time. A row from before
// tokens were hashed holds the token itself.
bool GametokenMatches(const ApiContext& c, const Account& account, std::string_view gametoken);

// The account a request speaks for: `netindex` names it and `regtoken` must be its token.
std::optional<Account> Authenticate(const ApiContext& c, std::string_view netindex,
                                    std::string_view regtoken);

} // namespace durak::server
